#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

// An amount of the shop's currency held in whole minor units (paisa: hundredths), so that sums and
// comparisons are exact. Every rounding is half away from zero. Amounts enter from a typed text
// (`parse`), a stored REAL column or a JSON number (`fromDouble`), and leave as a REAL or JSON
// number (`toDouble`) or as text (`toString`).
class Money {
public:
    static constexpr int decimals = 2;
    static constexpr qint64 minorUnitsPerUnit = 100;

    constexpr Money() = default;
    static constexpr Money fromMinorUnits(qint64 units) { return Money(units); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * minorUnitsPerUnit); }
    // A stored or received amount, read as the decimal it was written as (2.675 is 2.675, not the
    // nearest binary fraction below it) and rounded to minor units. Not-a-number and infinities read
    // as 0.
    static Money fromDouble(double amount);
    // A typed or stored text: optional spaces, an optional sign, digits with at most one '.', more
    // decimals than the currency has rounded. Grouping separators, letters, exponents and empty
    // texts are not amounts.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 minorUnits() const { return _units; }
    double toDouble() const { return static_cast<double>(_units) / minorUnitsPerUnit; }
    // "12.50", "-0.05", "1234.00": no grouping, no currency, never "-0.00".
    QString toString() const { return toString(decimals); }
    // With fewer decimals, rounded half away from zero: toString(0) of 1234.50 is "1235".
    QString toString(int shownDecimals) const;

    constexpr bool isZero() const { return _units == 0; }
    constexpr bool isNegative() const { return _units < 0; }
    constexpr bool isPositive() const { return _units > 0; }
    constexpr Money abs() const { return Money(_units < 0 ? -_units : _units); }

    // The amount times a factor (a quantity, a rate), rounded to minor units. The factor is taken
    // to six decimals, as it was typed.
    Money times(double factor) const;
    constexpr Money times(qint64 count) const { return Money(_units * count); }
    // The given percentage of the amount (17.5 for 17.5 %), rounded to minor units.
    Money percent(double percentage) const { return times(percentage / 100.0); }
    // Rounded to whole currency units, half away from zero.
    Money roundedToWhole() const;
    // This amount as a share of another (0.25 for a quarter); 0 when the other is zero.
    double ratioTo(Money whole) const;
    // The part of this amount that `part` is of `whole` (this × part / whole), worked out exactly and
    // rounded once to minor units, half away from zero; 0 when the whole is zero.
    Money shareOf(Money part, Money whole) const;

    constexpr Money operator-() const { return Money(-_units); }
    constexpr Money operator+(Money other) const { return Money(_units + other._units); }
    constexpr Money operator-(Money other) const { return Money(_units - other._units); }
    constexpr Money& operator+=(Money other) {
        _units += other._units;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        _units -= other._units;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

    static constexpr Money min(Money a, Money b) { return a < b ? a : b; }
    static constexpr Money max(Money a, Money b) { return a < b ? b : a; }
    // The amount kept between the bounds.
    static constexpr Money clamp(Money value, Money low, Money high) { return max(low, min(value, high)); }

private:
    constexpr explicit Money(qint64 units)
        : _units(units) {}

    qint64 _units = 0;
};
