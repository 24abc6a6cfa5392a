/*
 * Supplies the word lists for printer type, currency, currency position and rounding, and fills a
 * copy of the settings with what to show for unset fields. shown() takes the first word of each
 * list as the default, so the order of the words matters: putting another word first changes what
 * an unset field shows.
 */
#include "providers/settings_choices.h"

#include "core/localization/app_language.h"

namespace {
// Only an empty optional is filled. A stored false, 0.0 or empty text counts as set and stays: an
// unset currency shows as PKR, a stored SAR remains SAR.
template <typename T> void showWhenUnset(std::optional<T>& field, const T& shown) {
    if (!field.has_value()) {
        field = shown;
    }
}
} // namespace

const QStringList& SettingsChoices::printerTypes() {
    static const QStringList words{QStringLiteral("80mm Thermal"), QStringLiteral("58mm Thermal"),
                                   QStringLiteral("A4 Printer")};
    return words;
}

const QStringList& SettingsChoices::currencies() {
    static const QStringList words{QStringLiteral("PKR"), QStringLiteral("USD"), QStringLiteral("SAR")};
    return words;
}

const QStringList& SettingsChoices::currencyPositions() {
    static const QStringList words{QStringLiteral("Before Amount"), QStringLiteral("After Amount")};
    return words;
}

const QStringList& SettingsChoices::roundings() {
    static const QStringList words{QStringLiteral("No Rounding"), QStringLiteral("Round to nearest 1"),
                                   QStringLiteral("Round to nearest 5")};
    return words;
}

Settings SettingsChoices::shown(const Settings& settings) {
    // The defaults go into this copy, so fields unset in the caller's settings stay unset there.
    Settings shown = settings;
    showWhenUnset(shown.printerType, printerTypes().first());
    // A switch never stored is on, as the receipt prints it (Settings::switchIsOn).
    showWhenUnset(shown.showLogo, Settings::switchIsOn(std::nullopt));
    showWhenUnset(shown.showAddress, Settings::switchIsOn(std::nullopt));
    showWhenUnset(shown.showPhone, Settings::switchIsOn(std::nullopt));
    showWhenUnset(shown.showTaxBreakdown, Settings::switchIsOn(std::nullopt));
    // Translated anew on each call, not kept like the word lists.
    showWhenUnset(shown.footerMessage, Lang::translate(QString::fromLatin1(footerMessageText)));
    showWhenUnset(shown.currency, currencies().first());
    showWhenUnset(shown.currencyPosition, currencyPositions().first());
    showWhenUnset(shown.taxPercent, 0.0);
    // Tax is charged only once it is switched on: the till reads a flag never stored as off.
    showWhenUnset(shown.enableTax, false);
    showWhenUnset(shown.rounding, roundings().first());
    return shown;
}
