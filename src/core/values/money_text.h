#pragma once

#include "core/values/money.h"

#include <QString>

// The one way an amount is written for people, on screens and on receipts: two decimals, no
// grouping, and a currency symbol one space before or after it. Receipts take the symbol and its
// place from the shop's settings; the till's screens always write "Rs " before the amount.
class MoneyText {
public:
    enum class SymbolPlace { before, after };

    // "Rs 12.50", "12.50 PKR", "$ -3.00"; an empty symbol still keeps its space (" 1.00").
    static QString of(Money amount, const QString& symbol, SymbolPlace place = SymbolPlace::before);
    static QString of(double amount, const QString& symbol, SymbolPlace place = SymbolPlace::before) {
        return of(Money::fromDouble(amount), symbol, place);
    }

    // The till's screens' fixed form: "Rs 12.50".
    static QString rupees(Money amount) { return of(amount, QStringLiteral("Rs")); }
    static QString rupees(double amount) { return rupees(Money::fromDouble(amount)); }
};
