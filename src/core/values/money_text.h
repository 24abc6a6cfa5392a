#pragma once

#include "core/values/currency_format.h"
#include "core/values/money.h"

#include <QString>

// The one way an amount is written for people, on screens and on receipts: two decimals, no
// grouping, and a currency symbol one space before or after it. Screens take the shop's saved form
// (CurrencyFormat::saved); a receipt may pass the form of the settings it is printed with.
class MoneyText {
public:
    // "Rs 12.50", "12.50 PKR", "$ -3.00"; an empty symbol still keeps its space (" 1.00").
    static QString of(Money amount, const CurrencyFormat& format) {
        return around(amount.toString(), format);
    }
    // An amount already written as a number ("151", "12.5 %" is not one), with the symbol at its place.
    static QString around(const QString& number, const CurrencyFormat& format);

    // With the shop's saved form: "Rs 12.50".
    static QString shown(Money amount) { return of(amount, CurrencyFormat::saved()); }
    static QString shown(double amount) { return shown(Money::fromDouble(amount)); }
    // With fewer decimals, rounded half away from zero: "Rs 151" for 150.50 with none.
    static QString shown(Money amount, int decimals) {
        return around(amount.toString(decimals), CurrencyFormat::saved());
    }
    // A number text with the shop's saved symbol at its place.
    static QString shownAround(const QString& number) { return around(number, CurrencyFormat::saved()); }
    // What an amount field shows before the typed number: the saved symbol and a space. A field's
    // symbol stays in front whatever the saved place, so that the typing starts after it.
    static QString fieldPrefix() { return CurrencyFormat::saved().symbol + QLatin1Char(' '); }
};
