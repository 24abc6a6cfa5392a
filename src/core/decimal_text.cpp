#include "core/decimal_text.h"

QString DecimalText::of(Money amount) {
    // Two decimals with trailing zeros dropped, but one kept after the point.
    QString text = amount.toString();
    if (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

QString DecimalText::plain(Money amount) {
    QString text = amount.toString();
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}
