#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// Whether keys that ended in Enter, Tab or a Line Feed (ScanBurst) were a barcode scanner's code or
// a person's typing, and which keys the code is. A scanner is a keyboard that types a whole code and
// Enter: most leave a few milliseconds between keys, some wireless ones 50 ms or more. A person
// typing a short figure may, for a moment, be as quick as a slow scanner, so the pace alone tells
// only the surest cases; what was typed tells the rest.
//
// - A run is made of keys each at most slowestGap after the one before, its Enter included: the
//   slowest scanner taken is one of 150 ms a key.
// - Keys at most machineGap (40 ms) apart, at least shortestCode of them, are beyond a hand only
//   when they are many: a person's quickest keys come in twos and threes, so three quick digits and
//   Enter may be typed; machineRun (5) quick characters and Enter are a machine's.
// - A label is long: EAN-8, UPC-A, EAN-13 and the till's own labels are 8 to 13 digits. No price,
//   discount, cash received or counted at one shop's till reaches 10,000,000 (TillAmount), the
//   smallest figure of labelDigits digits: such a number is a code at any pace, also with no
//   Enter (TillKeysToSearch keeps it out of the field as it is typed).
// - A run that is a product's whole label or SKU names that product; one of productCodeChars
//   characters or more is a code at any scanner's pace, also into a field that takes an amount.
//   A shorter one into such a field is a code only at a machine's pace: "4711" typed at 80 ms is a
//   price as likely as a label.
// - A key may come late, the machine being busy or the scanner hesitating: the characters typed
//   into the field moments before the run (ScanBurst's typing) belong to the scan when they came at
//   a scanner's pace (from its first run of two keys or more, however many keys came late after it;
//   a person's keys begin the typing one by one) and, with the run, are a product's whole code or a
//   label-long number; a label-long number that is a product's whole label is that product, however
//   its first keys came. The code is then all the scanner typed, never the run alone, which would be
//   a label's tail; a figure typed by hand just before it stays the person's. An Enter that comes
//   late still ends a product's whole code or a label-long number; what only the machine's pace
//   tells is a scan only when its Enter came at that pace too.
//
// Into the search a scan replaces what the field held, which costs a person little: three quick
// characters are enough. A label-long number typed at a scanner's pace is a scan there also when a
// person typed into the search moments before (a name, which is not part of it). Into a field that
// takes an amount a scan is never the amount, so keys are a
// scan there only when no person types them as a figure; a short figure that names no product
// ("953") stays the figure typed, at any pace. What cannot be told from typing: a code of fewer than
// 8 digits that names no product, or names one by fewer than 6 characters, from a scanner slower
// than 40 ms a key (or with its Enter late), and a product's code of 6 or 7 characters from a
// scanner slower than 150 ms a key or with its second and third keys late; it is taken as a figure.
// So are the first two keys of a label-long code that names no product when its second and third
// came late: they are as a person's figure typed just before it.
class ScanRule {
public:
    static constexpr quint64 machineGap = 40;
    static constexpr quint64 slowestGap = 150;
    static constexpr int shortestCode = 3;
    static constexpr int machineRun = 5;
    static constexpr int labelDigits = 8;
    static constexpr int productCodeChars = 6;

    struct Run {
        QString code;
        // The longest pause between two of its keys, Enter included, in milliseconds.
        quint64 slowestGap = 0;
    };

    // What ended in Enter or Tab: the typing, the run at its end, the longest pause between two keys
    // typed before the run, where in the typing the keys that came late are, and whether the Enter
    // itself came late (after the run, later than a scanner's key).
    struct Typing {
        QString whole;
        Run run;
        quint64 headGap = 0;
        QList<qsizetype> lateKeys;
        bool lateEnd = false;
    };

    // Whether a code is a product's whole label or SKU; asked only when the pace and the characters
    // leave it open.
    using NamesProduct = std::function<bool(const QString& code)>;

    // The code scanned into the till's search, or nothing when a person typed it (Enter then searches
    // what was typed).
    static std::optional<QString> scannedIntoSearch(const Typing& typing, const NamesProduct& namesProduct);
    // The code scanned into a field that takes an amount, or nothing when a person typed a figure.
    static std::optional<QString> scannedIntoAmount(const Typing& typing, const NamesProduct& namesProduct);

    // A run alone into the search: a scan replaces what the field held.
    static bool runIntoSearch(const Run& run, bool namesProduct);
    // A run alone into a field that takes an amount: a scan is never the amount.
    static bool runIntoAmount(const Run& run, bool namesProduct);

    // A text whose whole number is as long as a label's (and nothing but a figure).
    static bool isLabelLongNumber(const QString& code);
    // A text with a character no typed amount holds: anything but digits, a sign, one decimal point
    // and thousands commas.
    static bool holdsNoFigure(const QString& code);

private:
    static bool isRun(const Run& run);
    // Where the typing's runs begin, up to its last run (excluded).
    static QList<qsizetype> runStarts(const Typing& typing);
    // Where what a scanner typed begins in the typing: at its first key when the keys before the run
    // came at a scanner's pace; else at its first run of two keys or more, after a person's keys
    // (each of which comes late after the one before).
    static qsizetype scanStart(const Typing& typing);
    // The tails of the typing that begin at its first key or at a late key before the run, longest
    // first: those of what the scanner typed, and those as long as a label (which no person's figure
    // is).
    static QStringList tailsBeforeRun(const Typing& typing);
    // The longest tail of the typing that begins at a late key and is a label-long number, typed (in
    // part at least) at a scanner's pace: not digits a person typed one by one.
    static std::optional<QString> labelLongAfterTyping(const Typing& typing);
};
