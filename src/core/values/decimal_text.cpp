#include "core/values/decimal_text.h"

static_assert(Money::minorUnitsPerUnit == 100, "the text below writes two decimals");

QString DecimalText::of(Money amount) {
    QString text;
    appendTo(text, amount);
    return text;
}

void DecimalText::appendTo(QString& text, Money amount) {
    const qint64 units = amount.minorUnits();
    // The magnitude as unsigned, so that the most negative amount has one too.
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    const quint64 cents = magnitude % 100;
    // Two decimals with a trailing zero dropped, but one digit kept after the point.
    if (cents % 10 != 0) {
        *--first = static_cast<char>('0' + cents % 10);
    }
    *--first = static_cast<char>('0' + cents / 10);
    *--first = '.';
    quint64 whole = magnitude / 100;
    do {
        *--first = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (units < 0) {
        *--first = '-';
    }
    text.append(QLatin1StringView(first, end - first));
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
