#pragma once

#include "models/settings.h"

#include <QString>
#include <QStringList>

// The words the settings page offers, and what it shows for a field never stored: the first word of
// each list, the receipt's switches on, tax off at 0 %, and the footer's thank-you line in the
// language of the moment. The page's saves store what it shows, so a control and the field it stands
// for never differ once saved.
class SettingsChoices {
public:
    // Stored and shown as they are, never translated.
    static const QStringList& printerTypes();
    static const QStringList& currencies();
    static const QStringList& currencyPositions();
    static const QStringList& roundings();
    static constexpr const char* footerMessageText = "Thank you for shopping with us!";

    // The settings as the page shows them: every field it shows a value for while none is stored
    // takes that value; a stored value, even an empty one, stays as it is.
    static Settings shown(const Settings& settings);
};
