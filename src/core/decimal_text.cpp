#include "core/decimal_text.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// The text of a finite, non-zero value into the buffer; answers its end.
char* writeDecimal(char* buffer, std::size_t size, double value) {
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        char* end = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed).ptr;
        if (std::find(buffer, end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
        return end;
    }
    // Exponent form, its exponent without leading zeros: 1e+21, 1.5e-7.
    char* end = std::to_chars(buffer, buffer + size, value, std::chars_format::scientific).ptr;
    char* exponent = std::find(buffer, end, 'e') + 2;
    char* digits = exponent;
    while (digits < end - 1 && *digits == '0') {
        ++digits;
    }
    return std::copy(digits, end, exponent);
}
} // namespace

QString DecimalText::of(double value) {
    QString text;
    appendTo(text, value);
    return text;
}

void DecimalText::appendTo(QString& text, double value) {
    if (!std::isfinite(value)) {
        text.append(QString::number(value, 'g', QLocale::FloatingPointShortest));
        return;
    }
    if (value == 0.0) {
        // "-0.0" reads back as 0 like "0.0"; keep the plain form.
        text.append(QLatin1String("0.0"));
        return;
    }
    char buffer[64];
    const char* end = writeDecimal(buffer, sizeof buffer - 2, value);
    text.append(QLatin1String(buffer, end - buffer));
}
