#pragma once

#include <QString>
#include <optional>

// How the shop writes its currency: the symbol and whether it stands before or after the amount.
// The shop's saved choice is kept here for the whole program: the settings holder sets it whenever
// the settings are read or saved, and every amount shown for people (MoneyText) reads it. Until then
// it is "Rs" before the amount. Safe to read from any thread.
struct CurrencyFormat {
    enum class Place { before, after };

    QString symbol = QStringLiteral("Rs");
    Place place = Place::before;

    // The settings' words: the currency as saved ("Rs" when none is), and a position holding "after"
    // in any case ("After Amount") for the symbol after the amount, anything else or none for before.
    static CurrencyFormat fromWords(const std::optional<QString>& currency,
                                    const std::optional<QString>& position);

    // The shop's saved form, or the default when none was set.
    static CurrencyFormat saved();
    static void setSaved(const CurrencyFormat& format);

    bool operator==(const CurrencyFormat&) const = default;
};
