/*
 * Compares the two ways DecimalText writes an amount: of() and appendTo() keep at least one
 * decimal, plain() drops it for whole amounts. Both round to hundredths first, which removes the
 * noise of binary fractions.
 */
#include "core/values/decimal_text.h"

#include <QtTest>

// Amounts as the server bodies and the CSV export write them: money first, then the shortest text.
class DecimalTextTest : public QObject {
    Q_OBJECT

private slots:
    void writes_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 150.0 << "150.0";
        QTest::newRow("negative whole") << -3.0 << "-3.0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("shortest") << 0.1 << "0.1";
        // The sum is 0.30000000000000004 as a double; without the rounding, the shortest text
        // would show all of those digits.
        QTest::newRow("sum that is not 0.3 as a double") << 0.1 + 0.2 << "0.3";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The sign of a negative zero is dropped.
        QTest::newRow("negative zero") << -0.0 << "0.0";
        // A minor unit is 0.01, so 0.005 is exactly half of one and goes up, while 0.004 below
        // becomes zero.
        QTest::newRow("half a minor unit rounds away from zero") << 0.005 << "0.01";
        QTest::newRow("negative half a minor unit") << -0.005 << "-0.01";
        QTest::newRow("below half a minor unit") << 0.004 << "0.0";
        // Large amounts are written out in full, never with an exponent.
        QTest::newRow("large amount") << 123456789012.5 << "123456789012.5";
        QTest::newRow("grouping never") << 1234567.25 << "1234567.25";
    }

    void writes() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText::of(value), text);
        QString appended = QStringLiteral("x=");
        DecimalText::appendTo(appended, value);
        // appendTo() must keep what the string already holds.
        QCOMPARE(appended, QStringLiteral("x=") + text);
        // The text reads back as the same amount of money.
        QCOMPARE(Money::fromDouble(text.toDouble()), Money::fromDouble(value));
    }

    // An amount as a field shows it for editing: exactly, without padding zeros.
    void plainTexts_data() {
        // Zero shows the difference from of(): "0" here, "0.0" there.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents kept") << 1234.56 << "1234.56";
        QTest::newRow("tenths kept") << 999.6 << "999.6";
        QTest::newRow("whole") << 1000.0 << "1000";
        QTest::newRow("half") << 149.5 << "149.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -5.0 << "-5";
        QTest::newRow("below one") << 0.05 << "0.05";
        QTest::newRow("stored binary noise") << 0.1 + 0.2 << "0.3";
    }

    void plainTexts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText::plain(value), text);
    }
};

QTEST_GUILESS_MAIN(DecimalTextTest)
#include "decimal_text_test.moc"
