#include "desktop_screens/pos/scan_rule.h"

#include <QtTest>

// Telling a scanner's code from a person's typing once the run's pace is known: into the search,
// and into a field that takes an amount.
class ScanRuleTest : public QObject {
    Q_OBJECT

private slots:
    void runs_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("slowestGap"); // ms, Enter included
        QTest::addColumn<bool>("namesProduct");
        QTest::addColumn<bool>("intoSearch");
        QTest::addColumn<bool>("intoAmount");
        // Labels of the catalogue, at every scanner's pace.
        QTest::newRow("a label, 6 ms") << "189531800" << 6 << true << true << true;
        QTest::newRow("a label, a wireless scanner's 50 ms") << "189531800" << 50 << true << true << true;
        QTest::newRow("a label, 100 ms") << "189531800" << 100 << true << true << true;
        QTest::newRow("a label, the slowest scanner") << "189531800" << 150 << true << true << true;
        QTest::newRow("a label, slower than any scanner") << "189531800" << 151 << true << false << false;
        // A label not in the catalogue is a code all the same: long, or not a figure.
        QTest::newRow("an unknown EAN-13, 6 ms") << "8964001234567" << 6 << false << true << true;
        QTest::newRow("an unknown EAN-13, 80 ms") << "8964001234567" << 80 << false << true << true;
        QTest::newRow("an unknown EAN-8, 120 ms") << "96385074" << 120 << false << true << true;
        QTest::newRow("an unknown code with letters, 80 ms") << "TEA9" << 80 << false << false << true;
        QTest::newRow("an unknown code with letters, 6 ms") << "TEA9" << 6 << false << true << true;
        QTest::newRow("a SKU with letters, 100 ms") << "TEA1" << 100 << true << true << true;
        // Short codes of digits: only the machine's pace, or a product named, tells them.
        QTest::newRow("a short unknown code, 6 ms") << "999999" << 6 << false << true << true;
        QTest::newRow("five quick digits") << "12345" << 40 << false << true << true;
        QTest::newRow("four quick digits") << "1234" << 40 << false << true << false;
        QTest::newRow("three quick digits") << "953" << 30 << false << true << false;
        QTest::newRow("a short product code, 30 ms") << "4711" << 30 << true << true << true;
        QTest::newRow("a short product code, 41 ms") << "4711" << 41 << true << true << false;
        QTest::newRow("a short figure, 41 ms") << "12345" << 41 << false << false << false;
        // What a person types as a figure stays one.
        QTest::newRow("a price, 100 ms") << "1250" << 100 << false << false << false;
        QTest::newRow("a price with paisa, 100 ms") << "12500.50" << 100 << false << false << false;
        QTest::newRow("a price with commas, 100 ms") << "1,250,000" << 100 << false << false << false;
        QTest::newRow("a discount below zero, 100 ms") << "-50" << 100 << false << false << false;
        QTest::newRow("7 digits, 100 ms") << "9999999" << 100 << false << false << false;
        QTest::newRow("8 digits before the point, 100 ms") << "10000000.00" << 100 << false << true << true;
        QTest::newRow("two points, 100 ms") << "1.2.3" << 100 << false << false << true;
        QTest::newRow("a name typed quickly") << "tea" << 120 << false << false << true;
        QTest::newRow("too short for a code") << "12" << 6 << true << false << false;
    }

    void runs() {
        QFETCH(QString, code);
        QFETCH(int, slowestGap);
        QFETCH(bool, namesProduct);
        QFETCH(bool, intoSearch);
        QFETCH(bool, intoAmount);
        const ScanRule::Run run{code, quint64(slowestGap)};
        QCOMPARE(ScanRule::scannedIntoSearch(run, namesProduct), intoSearch);
        QCOMPARE(ScanRule::scannedIntoAmount(run, namesProduct), intoAmount);
    }
};

QTEST_MAIN(ScanRuleTest)
#include "scan_rule_test.moc"
