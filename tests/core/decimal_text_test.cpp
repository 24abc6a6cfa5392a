#include "core/decimal_text.h"

#include <QtTest>
#include <limits>

// Numbers as the server bodies and the CSV export write them.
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
        QTest::newRow("sum that is not 0.3") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "0.0";
        QTest::newRow("large, still plain") << 1e20 << "100000000000000000000.0";
        QTest::newRow("from 1e21 in exponent form") << 1e21 << "1e+21";
        QTest::newRow("smallest plain") << 0.000001 << "0.000001";
        QTest::newRow("below 1e-6 in exponent form") << 1e-7 << "1e-7";
        QTest::newRow("exponent with a fraction") << -1.5e-7 << "-1.5e-7";
        QTest::newRow("grouping never") << 1234567.25 << "1234567.25";
    }

    void writes() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText::of(value), text);
        QString appended = QStringLiteral("x=");
        DecimalText::appendTo(appended, value);
        QCOMPARE(appended, QStringLiteral("x=") + text);
        QCOMPARE(text.toDouble(), value);
    }
};

QTEST_GUILESS_MAIN(DecimalTextTest)
#include "decimal_text_test.moc"
