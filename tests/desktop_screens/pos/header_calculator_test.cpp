/*
 * Presses HeaderCalculator's keys one at a time and checks the display and pending operator they
 * leave, then tests the two static formatters on their own. State carries over from key to key
 * within a row, so a row can show how a result feeds the next calculation, while each row starts
 * with a new calculator. No widget is involved, so the test runs without a GUI application.
 */
#include "desktop_screens/pos/header_calculator.h"

#include <QtTest>

// The till header's calculator: keys pressed in order and the display they leave.
class HeaderCalculatorTest : public QObject {
    Q_OBJECT

private slots:
    // Keys separated by blanks; the display afterwards and the operator left pending.
    void keys_data() {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pending");

        QTest::newRow("sum") << "5 + 3 =" << "8" << "";
        QTest::newRow("chain after a result") << "5 + 3 = x 2 =" << "16" << "";
        QTest::newRow("fraction with two decimals") << "7 ÷ 2 =" << "3.50" << "";
        // 1 ÷ 8 is 0.125, which a double holds exactly; rounding half to even would give 0.12
        // instead.
        QTest::newRow("an exact half goes up") << "1 ÷ 8 =" << "0.13" << "";
        QTest::newRow("division by zero") << "1 ÷ 0 =" << "0" << "";
        QTest::newRow("remainder by zero") << "5 % 0 =" << "0" << "";
        // The blank parts two key presses, so "1 0" types the number 10 and the row computes 3 -
        // 10.
        QTest::newRow("negative result") << "3 - 1 0 =" << "-7" << "";
        // C++'s own remainder of -7 by 3 is -1; the calculator is expected to give the matching
        // value from 0 up to the divisor, -1 + 3 = 2.
        QTest::newRow("remainder is never negative") << "3 - 1 0 = % 3 =" << "2" << "";
        QTest::newRow("operator first is ignored") << "+" << "0" << "";
        // The display of a waiting operator ends in a blank, ready for the second number.
        QTest::newRow("second operator is ignored") << "5 + x" << "5 + " << "+";
        QTest::newRow("lone point") << "." << "." << "";
        QTest::newRow("second point ignored") << "1 . 5 . 2" << "1.52" << "";
        QTest::newRow("delete the operator") << "5 + ⌫" << "5" << "";
        QTest::newRow("delete the operator, then type on") << "5 + ⌫ 1" << "51" << "";
        QTest::newRow("delete back to zero") << "1 2 ⌫ ⌫" << "0" << "";
        QTest::newRow("delete the second number") << "5 + 3 ⌫" << "5 + " << "+";
        QTest::newRow("zero after zero") << "0 0" << "0" << "";
        // "00" is a single key that enters both zeros, whereas two presses of "0" leave one.
        QTest::newRow("double zero key") << "00" << "00" << "";
        QTest::newRow("equals without an operator") << "8 =" << "8" << "";
        QTest::newRow("a digit after a result starts anew") << "5 + 3 = 2" << "2" << "";
        // The x does not work out 5 + 3: the 3 becomes the first operand, x the pending operator,
        // and the 5 is dropped.
        QTest::newRow("no evaluation before the next operator") << "5 + 3 x" << "3 x " << "x";
        QTest::newRow("leading zeros kept as typed") << "00 7 +" << "007 + " << "+";
        // "007" stays as typed only until the second number begins; from then on the first operand
        // is printed from its value, 7.
        QTest::newRow("pending operand in plain form") << "00 7 + 1" << "7 + 1" << "+";
        // The raw sum is 0.30000000000000004, and ten times that is not whole. The plain "3" comes
        // from going on with the 0.30 on display.
        QTest::newRow("chain goes on from the shown result") << "0 . 1 + 0 . 2 = x 1 0 =" << "3" << "";
        QTest::newRow("shown result of a sum of tenths") << "0 . 1 + 0 . 2 =" << "0.30" << "";
        QTest::newRow("clear") << "5 + 3 C" << "0" << "";
        QTest::newRow("unknown key") << "5 y" << "5" << "";
    }

    void keys() {
        QFETCH(QString, pressed);
        QFETCH(QString, display);
        QFETCH(QString, pending);
        HeaderCalculator calculator;
        // A doubled blank in a row would produce an empty key, so the rows part their keys with
        // exactly one.
        for (const QString& key : pressed.split(QLatin1Char(' '))) {
            calculator.press(key);
        }
        QCOMPARE(calculator.display(), display);
        QCOMPARE(calculator.pendingOperator(), pending);
    }

    // Opening again starts from nothing, whatever was left.
    void resetForgetsEverything() {
        // Stops halfway through a sum, so that input, operand and operator all hold something for
        // reset() to clear.
        HeaderCalculator calculator;
        for (const QString& key : {QStringLiteral("5"), QStringLiteral("+"), QStringLiteral("3")}) {
            calculator.press(key);
        }
        calculator.reset();
        QCOMPARE(calculator.display(), QStringLiteral("0"));
        QVERIFY(calculator.input().isEmpty());
        QVERIFY(calculator.pendingOperator().isEmpty());
        QCOMPARE(calculator.operand(), 0.0);
        QVERIFY(!calculator.startsNewEntry());
        calculator.press(QStringLiteral("4"));
        QCOMPARE(calculator.display(), QStringLiteral("4"));
    }

    void numberTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("result");

        QTest::newRow("whole") << 8.0 << "8" << "8";
        QTest::newRow("negative whole") << -2.0 << "-2" << "-2";
        // -0.0 equals 0.0 but carries a sign, which must not show up as "-0".
        QTest::newRow("negative zero") << -0.0 << "0" << "0";
        QTest::newRow("half") << 3.5 << "3.5" << "3.50";
        // The plain form keeps all the digits needed to read back the same double; the result form
        // rounds to two decimals.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.30000000000000004" << "0.30";
        QTest::newRow("one millionth") << 0.000001 << "0.000001" << "0.00";
        // The plain form changes to an exponent below one millionth, written without the padding
        // zero of QString::number(), which gives "1e-07".
        QTest::newRow("below one millionth") << 1e-7 << "1e-7" << "0.00";
        // Exact halves round away from zero, so the negative side mirrors 0.125 giving 0.13.
        QTest::newRow("negative eighth") << -0.125 << "-0.125" << "-0.13";
        // The double nearest to 2.675 lies slightly under it, so it is no exact half and rounds
        // down.
        QTest::newRow("just below a half cent") << 2.675 << "2.675" << "2.67";
    }

    void numberTexts() {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(QString, result);
        QCOMPARE(HeaderCalculator::plainText(value), plain);
        QCOMPARE(HeaderCalculator::resultText(value), result);
    }
};

QTEST_GUILESS_MAIN(HeaderCalculatorTest)
#include "header_calculator_test.moc"
