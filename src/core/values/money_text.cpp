/*
 * Joins number and symbol with one space; any place but `after` puts the symbol first.
 */
#include "core/values/money_text.h"

QString MoneyText::around(const QString& number, const CurrencyFormat& format) {
    if (format.place == CurrencyFormat::Place::after) {
        return number + QLatin1Char(' ') + format.symbol;
    }
    return format.symbol + QLatin1Char(' ') + number;
}
