#pragma once

#include <QString>

// The text form in which the finance endpoints take amounts: the shortest decimal text that reads
// back as the same real, with one zero after the point for whole numbers (500 gives "500.0").
class DecimalText {
public:
    static QString of(double value);
};
