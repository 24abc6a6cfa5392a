#pragma once

#include "core/localization/app_language.h"

#include <QFont>
#include <QStringList>

// The application font for each interface language. Urdu needs a face with the Arabic script; the
// installed Noto faces are named first, the toolkit's own fallback covers the rest.
class AppFont {
public:
    // Families in order of preference for the language, after the base family.
    static QStringList familiesFor(AppLanguage language, const QString& baseFamily);
    // The base font with the families of the language.
    static QFont fontFor(AppLanguage language, const QFont& base);
    // Sets the application font, the default locale and the left-to-right layout for the language.
    // The root calls it whenever the language changes.
    static void apply(AppLanguage language);

    static const QStringList& urduFamilies();
};
