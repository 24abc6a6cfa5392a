#pragma once

#include <QString>

// The text form in which the finance endpoints take amounts and the CSV export writes them: the
// shortest decimal text that reads back as the same real, with one zero after the point for whole
// numbers (500 gives "500.0"), in exponent form only from 1e21 up and below 1e-6 (1e+21, 1e-7).
class DecimalText {
public:
    static QString of(double value);
    // The same text, added to the end of a longer one.
    static void appendTo(QString& text, double value);
};
