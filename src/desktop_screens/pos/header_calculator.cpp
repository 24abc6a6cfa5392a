/*
 * Turns key labels into the calculator's display text, with press() sending each label to the
 * handler for its kind. Typed text gathers in _input; an operator key moves its value to _operand
 * and empties it, so an empty _input with an operator set means that the second number is still
 * awaited. _newEntry tells pressDigit() to start a number instead of adding to one. After "=" the
 * shown result becomes the input again, which lets a calculation go on from it.
 */
#include "desktop_screens/pos/header_calculator.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

// Both the dialog's grid order and the list of labels press() accepts: a label added here that is
// no command or operator is typed into the number.
const QStringList& HeaderCalculator::keys() {
    static const QStringList all{QString::fromUtf8(clearKey),
                                 QStringLiteral("÷"),
                                 QStringLiteral("%"),
                                 QString::fromUtf8(deleteKey),
                                 QStringLiteral("7"),
                                 QStringLiteral("8"),
                                 QStringLiteral("9"),
                                 QStringLiteral("x"),
                                 QStringLiteral("4"),
                                 QStringLiteral("5"),
                                 QStringLiteral("6"),
                                 QStringLiteral("-"),
                                 QStringLiteral("1"),
                                 QStringLiteral("2"),
                                 QStringLiteral("3"),
                                 QStringLiteral("+"),
                                 QStringLiteral("0"),
                                 QStringLiteral("00"),
                                 QStringLiteral("."),
                                 QString::fromUtf8(equalsKey)};
    return all;
}

void HeaderCalculator::reset() {
    _display = QStringLiteral("0");
    _input.clear();
    _operator.clear();
    _operand = 0;
    _newEntry = false;
}

bool HeaderCalculator::isOperator(const QString& key) {
    return key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("x") ||
           key == QStringLiteral("÷") || key == QLatin1String("%");
}

// Text that is no number yet, such as a lone "." or the "-" left after deleting the digit of "-5",
// counts as 0.
double HeaderCalculator::valueOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

QString HeaderCalculator::plainText(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        // The test for 0 also catches negative zero, which would otherwise be written "-0".
        return QString::number(value == 0 ? 0.0 : value, 'f', 0);
    }
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || (magnitude >= 1e-6 && magnitude < 1e21)) {
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    // "1e-07" is written "1e-7".
    QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype mark = text.indexOf(QLatin1Char('e'));
    // Skips the "e" and the sign after it; the loop then drops leading zeros but leaves the
    // exponent's last digit.
    qsizetype digits = mark + 2;
    while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0')) {
        text.remove(digits, 1);
    }
    return text;
}

QString HeaderCalculator::resultText(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        return QString::number(value == 0 ? 0.0 : value, 'f', 0);
    }
    return QString::number(value, 'f', 2);
}

QString HeaderCalculator::pendingPrefix() const {
    return plainText(_operand) + QLatin1Char(' ') + _operator + QLatin1Char(' ');
}

void HeaderCalculator::press(const QString& key) {
    if (key == QString::fromUtf8(clearKey)) {
        reset();
    } else if (key == QString::fromUtf8(deleteKey)) {
        pressDelete();
    } else if (key == QString::fromUtf8(equalsKey)) {
        pressEquals();
    } else if (isOperator(key)) {
        pressOperator(key);
    } else if (keys().contains(key)) {
        // Commands and operators are taken out above, so what remains of keys() here is digits,
        // "00" and the point.
        pressDigit(key);
    }
}

void HeaderCalculator::pressDelete() {
    // Delete right after an operator takes the operator back and reopens the first number: "12 + "
    // becomes "12", and a "3" then gives "123".
    if (!_operator.isEmpty() && _input.isEmpty()) {
        _operator.clear();
        _display = plainText(_operand);
        _input = _display;
        _newEntry = false;
    } else if (!_input.isEmpty()) {
        _input.chop(1);
        if (!_operator.isEmpty()) {
            // The operator stays when the second number is deleted to nothing, so one more delete
            // reaches the branch above.
            _display = pendingPrefix() + _input;
        } else {
            _display = _input.isEmpty() ? QStringLiteral("0") : _input;
        }
    } else {
        _display = QStringLiteral("0");
        _input.clear();
    }
}

void HeaderCalculator::pressEquals() {
    if (_operator.isEmpty() || _input.isEmpty()) {
        return;
    }
    const double v = valueOf(_input);
    double result = 0;
    if (_operator == QLatin1String("+")) {
        result = _operand + v;
    } else if (_operator == QLatin1String("-")) {
        result = _operand - v;
    } else if (_operator == QLatin1String("x")) {
        result = _operand * v;
    } else if (_operator == QStringLiteral("÷")) {
        result = v == 0 ? 0 : _operand / v;
    } else if (v != 0) {
        // fmod takes the sign of the first operand, so a negative remainder is lifted by the
        // divisor's size: -7 % 3 gives -1, then 2. With a divisor of 0 the branch is skipped and
        // the result stays 0.
        result = std::fmod(_operand, v);
        if (result < 0) {
            result += std::fabs(v);
        }
    }
    _display = resultText(result);
    // The chain takes the rounded text, not the exact result: 10 ÷ 3 shows 3.33, and x 3 after it
    // gives 9.99.
    _input = _display;
    _operator.clear();
    _operand = result;
    _newEntry = true;
}

void HeaderCalculator::pressOperator(const QString& key) {
    // Nothing typed since the last operator, or nothing at all: the key is ignored, so "5 + x"
    // keeps the "+".
    if (_input.isEmpty()) {
        return;
    }
    // Replaces the operand of a pending operation: 2 + 3 x 4 = gives 12, as the 2 is dropped at
    // the "x".
    _operand = valueOf(_input);
    _operator = key;
    _display = _input + QLatin1Char(' ') + key + QLatin1Char(' ');
    _input.clear();
    _newEntry = true;
}

void HeaderCalculator::pressDigit(const QString& key) {
    if (key == QLatin1String(".") && _input.contains(QLatin1Char('.'))) {
        return;
    }
    if (_newEntry) {
        _input = key;
        _newEntry = false;
        _display = _operator.isEmpty() ? key : pendingPrefix() + key;
    } else if (!_operator.isEmpty()) {
        _input.append(key);
        _display = pendingPrefix() + _input;
    } else {
        // A lone "0" is replaced, not extended: "0" then "5" reads "5". With no operator pending,
        // display and input are kept the same text.
        _display = _display == QLatin1String("0") ? key : _display + key;
        _input = _display;
    }
}
