#include "core/values/money.h"

#include <cmath>
#include <cstdio>

namespace {

// Digits beyond this many would not fit in a qint64 once scaled.
constexpr int maxIntegerDigits = 17;

// The magnitude of a decimal number given as its digits (no point) and the count of digits before
// the point, times 10^scale, rounded half away from zero. Nothing when it does not fit.
std::optional<qint64> scaledMagnitude(const QString& digits, int digitsBeforePoint, int scale) {
    const int integerDigits = digitsBeforePoint + scale;
    qint64 magnitude = 0;
    int significant = 0;
    for (int index = 0; index < integerDigits; ++index) {
        const int digit = index < digits.size() ? digits.at(index).digitValue() : 0;
        if (significant == 0 && digit == 0) {
            continue;
        }
        if (++significant > maxIntegerDigits) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (integerDigits >= 0 && integerDigits < digits.size() && digits.at(integerDigits).digitValue() >= 5) {
        ++magnitude;
    }
    return magnitude;
}

// A plain decimal text ("-12.345", "7", ".5") read into a sign, its digits and the count of
// digits before the point. False when the text is not such a number.
bool splitDecimal(QStringView text, bool& negative, QString& digits, int& digitsBeforePoint) {
    negative = false;
    digits.clear();
    digitsBeforePoint = -1;
    qsizetype index = 0;
    if (index < text.size() && (text.at(index) == u'-' || text.at(index) == u'+')) {
        negative = text.at(index) == u'-';
        ++index;
    }
    for (; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character >= u'0' && character <= u'9') {
            digits.append(character);
        } else if (character == u'.' && digitsBeforePoint < 0) {
            digitsBeforePoint = int(digits.size());
        } else {
            return false;
        }
    }
    if (digits.isEmpty()) {
        return false;
    }
    if (digitsBeforePoint < 0) {
        digitsBeforePoint = int(digits.size());
    }
    return true;
}

// A finite double as the decimal it was most likely written as: its 15 significant digits, which
// a double always holds exactly, so 2.675 reads back as "2.675".
bool decimalOfDouble(double value, bool& negative, QString& digits, int& digitsBeforePoint) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // d.dddddddddddddde±XX
    const QString text = QString::fromLatin1(buffer);
    const qsizetype exponentAt = text.indexOf(u'e');
    if (exponentAt < 0) {
        return false;
    }
    const int exponent = text.mid(exponentAt + 1).toInt();
    QString mantissa = text.left(exponentAt);
    negative = mantissa.startsWith(u'-');
    if (negative) {
        mantissa.remove(0, 1);
    }
    mantissa.remove(u'.');
    digits = mantissa;
    digitsBeforePoint = 1 + exponent;
    if (digitsBeforePoint < 0) {
        // Far below the smallest minor unit: pad so the rounding digit is a zero.
        digits = QString(-digitsBeforePoint, u'0') + digits;
        digitsBeforePoint = 0;
    }
    return true;
}

std::optional<qint64> scaledDouble(double value, int scale) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    bool negative = false;
    QString digits;
    int digitsBeforePoint = 0;
    if (!decimalOfDouble(value, negative, digits, digitsBeforePoint)) {
        return std::nullopt;
    }
    const std::optional<qint64> magnitude = scaledMagnitude(digits, digitsBeforePoint, scale);
    if (!magnitude) {
        return std::nullopt;
    }
    return negative ? -*magnitude : *magnitude;
}

// a / b rounded half away from zero, for b > 0.
qint64 roundedQuotient(__int128 a, qint64 b) {
    const bool negative = a < 0;
    const __int128 magnitude = negative ? -a : a;
    const __int128 quotient = (magnitude + b / 2) / b;
    return static_cast<qint64>(negative ? -quotient : quotient);
}

constexpr int factorDecimals = 6;
constexpr qint64 factorScale = 1000000;

} // namespace

Money Money::fromDouble(double amount) {
    // A stored amount is nearly always within a rounding error of a whole number of minor units;
    // then that number is the answer and the decimal expansion is not needed. Below 10^9 the
    // expansion differs from the amount by less than 10^-6 and the product by less than 10^-4 of a
    // minor unit, so a product within a quarter of a unit of a whole number rounds to it either way.
    if (std::fabs(amount) < 1e9) {
        const double scaled = amount * minorUnitsPerUnit;
        const double nearest = std::round(scaled);
        if (std::fabs(scaled - nearest) < 0.25) {
            return Money(static_cast<qint64>(nearest));
        }
    }
    return Money(scaledDouble(amount, decimals).value_or(0));
}

std::optional<Money> Money::parse(QStringView text) {
    bool negative = false;
    QString digits;
    int digitsBeforePoint = 0;
    if (!splitDecimal(text.trimmed(), negative, digits, digitsBeforePoint)) {
        return std::nullopt;
    }
    const std::optional<qint64> magnitude = scaledMagnitude(digits, digitsBeforePoint, decimals);
    if (!magnitude) {
        return std::nullopt;
    }
    return Money(negative ? -*magnitude : *magnitude);
}

QString Money::toString(int shownDecimals) const {
    shownDecimals = qBound(0, shownDecimals, decimals);
    qint64 step = 1;
    for (int i = shownDecimals; i < decimals; ++i) {
        step *= 10;
    }
    const qint64 rounded = roundedQuotient(_units, step);
    const quint64 magnitude = rounded < 0 ? 0 - static_cast<quint64>(rounded) : static_cast<quint64>(rounded);
    quint64 scale = 1;
    for (int i = 0; i < shownDecimals; ++i) {
        scale *= 10;
    }
    // The digits written from the right into one buffer, made into a text once (amounts are shown
    // by the thousand in lists and statements).
    char digits[48];
    char* const end = digits + sizeof digits;
    char* at = end;
    quint64 fraction = magnitude % scale;
    for (int i = 0; i < shownDecimals; ++i) {
        *--at = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    if (shownDecimals > 0) {
        *--at = '.';
    }
    quint64 whole = magnitude / scale;
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (rounded < 0) {
        *--at = '-';
    }
    return QString::fromLatin1(at, end - at);
}

Money Money::times(double factor) const {
    const qint64 scaledFactor = scaledDouble(factor, factorDecimals).value_or(0);
    return Money(roundedQuotient(static_cast<__int128>(_units) * scaledFactor, factorScale));
}

Money Money::roundedToWhole() const {
    return Money(roundedQuotient(_units, minorUnitsPerUnit) * minorUnitsPerUnit);
}

double Money::ratioTo(Money whole) const {
    if (whole._units == 0) {
        return 0.0;
    }
    return static_cast<double>(_units) / static_cast<double>(whole._units);
}

Money Money::shareOf(Money part, Money whole) const {
    if (whole._units == 0) {
        return Money();
    }
    const __int128 product = static_cast<__int128>(_units) * part._units;
    return Money(whole._units > 0 ? roundedQuotient(product, whole._units)
                                  : roundedQuotient(-product, -whole._units));
}
