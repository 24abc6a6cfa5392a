#include "core/values/money_text.h"

QString MoneyText::of(Money amount, const QString& symbol, SymbolPlace place) {
    const QString number = amount.toString();
    if (place == SymbolPlace::after) {
        return number + QLatin1Char(' ') + symbol;
    }
    return symbol + QLatin1Char(' ') + number;
}
