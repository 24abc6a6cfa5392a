#pragma once

#include <QString>
#include <QStringList>

// The till header's pop-up calculator: the display line and the keys "0"-"9", "00", ".", the
// operators "+", "-", "x", "÷", "%", and "C" (clear), "⌫" (delete), "=". One operation is pending at
// a time: an operator key takes what was typed as the first operand (a pending operation is not
// worked out first), "=" applies the operator to the second number. Division and remainder by 0 give
// 0; the remainder is never negative. Results show as whole numbers or with two decimals, and a chain
// goes on from the shown result.
class HeaderCalculator {
public:
    static constexpr const char* clearKey = "C";
    static constexpr const char* deleteKey = "⌫";
    static constexpr const char* equalsKey = "=";

    // The keys row by row, four to a row.
    static const QStringList& keys();

    // Back to the start: display "0", nothing typed, nothing pending.
    void reset();
    // Applies one key by its label; an unknown label changes nothing.
    void press(const QString& key);

    const QString& display() const { return _display; }
    const QString& input() const { return _input; }
    const QString& pendingOperator() const { return _operator; }
    double operand() const { return _operand; }
    bool startsNewEntry() const { return _newEntry; }

    // A number as the display writes an operand: whole numbers without a point, others in the
    // shortest text that reads back as the same number (exponent form below one millionth).
    static QString plainText(double value);
    // A number as the display writes a result: whole numbers without a point, others with two
    // decimals.
    static QString resultText(double value);

private:
    static bool isOperator(const QString& key);
    static double valueOf(const QString& text);
    void pressDelete();
    void pressEquals();
    void pressOperator(const QString& key);
    void pressDigit(const QString& key);
    QString pendingPrefix() const;

    QString _display = QStringLiteral("0");
    QString _input;
    QString _operator;
    double _operand = 0;
    bool _newEntry = false;
};
