#pragma once

#include "core/values/money.h"

#include <QString>

// The text form in which the finance endpoints take amounts: the amount in money, in the shortest
// decimal text, with one zero after the point for whole amounts (500 gives "500.0", 12.50 gives
// "12.5", 0.05 gives "0.05").
class DecimalText {
public:
    static QString of(Money amount);
    // A stored amount, read as money first.
    static QString of(double value) { return of(Money::fromDouble(value)); }
    // The same text, added to the end of a longer one (a CSV export writes one per cell).
    static void appendTo(QString& text, Money amount);
    static void appendTo(QString& text, double value) { appendTo(text, Money::fromDouble(value)); }

    // The amount as a person types it into a field: the shortest decimal text, without a point for
    // whole amounts (1000, 999.6, 1234.56, -5).
    static QString plain(Money amount);
    static QString plain(double value) { return plain(Money::fromDouble(value)); }
};
