/*
 * Checks the text DecimalText::plain makes of a double, one value and its expected text to a row.
 */
#include "core/decimal_text.h"

#include <QtTest>

class DecimalTextTest : public QObject {
    Q_OBJECT

private slots:
    // An amount as a field shows it for editing: exactly, without padding zeros.
    void plainTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents kept") << 1234.56 << "1234.56";
        QTest::newRow("tenths kept") << 999.6 << "999.6";
        QTest::newRow("whole") << 1000.0 << "1000";
        QTest::newRow("half") << 149.5 << "149.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -5.0 << "-5";
        QTest::newRow("below one") << 0.05 << "0.05";
        // In binary the sum is about 0.30000000000000004, so the text has to be rounded to drop
        // the stray last digits, while 1234.56 above still keeps its cents.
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
