#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Whether a run of keys that ended in Enter (ScanBurst) was a barcode scanner's code or a person's
// typing. A scanner is a keyboard that types a whole code and Enter: most leave a few milliseconds
// between keys, some wireless ones 50 ms or more. A person typing a short figure may, for a moment,
// be as quick as a slow scanner, so the pace alone tells only the surest cases; what was typed tells
// the rest.
//
// - A run is made of keys each at most slowestGap after the one before, its Enter included: the
//   slowest scanner taken is one of 150 ms a key. Slower keys are a person's, whatever they are.
// - Keys at most machineGap (40 ms) apart, at least shortestCode of them, are beyond a hand only
//   when they are many: a person's quickest keys come in twos and threes, so three quick digits and
//   Enter may be typed; machineRun (5) quick characters and Enter are a machine's.
// - A label is long: EAN-8, UPC-A, EAN-13 and the till's own labels are 8 to 13 digits. No price,
//   discount, cash received or counted at one shop's till reaches 10,000,000, the smallest figure of
//   8 digits, so a run whose whole number has labelDigits digits or more is a code at any scanner's
//   pace.
// - A run that is a product's whole label or SKU names that product.
//
// Into the search a scan replaces what the field held, which costs a person little: three quick
// characters are enough. Into a field that takes an amount a scan is never the amount, so a run is a
// scan there only when no person types it as a figure; a short figure that names no product
// ("953") stays the figure typed, at any pace. The one code that cannot be told from typing is a
// label of fewer than 8 digits from a scanner slower than 40 ms a key: it is taken as a figure.
class ScanRule {
public:
    static constexpr quint64 machineGap = 40;
    static constexpr quint64 slowestGap = 150;
    static constexpr int shortestCode = 3;
    static constexpr int machineRun = 5;
    static constexpr int labelDigits = 8;

    struct Run {
        QString code;
        // The longest pause between two of its keys, Enter included, in milliseconds.
        quint64 slowestGap = 0;
    };

    // Whether the run is a product's whole label or SKU, asked only when the pace and the characters
    // leave it open.
    using NamesProduct = std::function<bool()>;

    // A run into the till's search: a scan replaces what the field held.
    static bool scannedIntoSearch(const Run& run, const NamesProduct& namesProduct);
    static bool scannedIntoSearch(const Run& run, bool namesProduct);
    // A run into a field that takes an amount: a scan is never the amount.
    static bool scannedIntoAmount(const Run& run, const NamesProduct& namesProduct);
    static bool scannedIntoAmount(const Run& run, bool namesProduct);

    // A run whose whole number is as long as a label's (and nothing but a figure).
    static bool isLabelLongNumber(const QString& code);
    // A run with a character no typed amount holds: anything but digits, a sign, one decimal point
    // and thousands commas.
    static bool holdsNoFigure(const QString& code);

private:
    static bool isRun(const Run& run);
};
