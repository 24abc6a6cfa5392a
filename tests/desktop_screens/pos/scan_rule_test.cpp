#include "desktop_screens/pos/scan_rule.h"

#include <QSet>
#include <QtTest>

// Telling a scanner's code from a person's typing once the keys' pace is known: into the search,
// and into a field that takes an amount.
class ScanRuleTest : public QObject {
    Q_OBJECT

private slots:
    // A run alone: keys each at most its slowest gap apart, ended by Enter.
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
        // A product's whole code of six characters or more, at any scanner's pace.
        QTest::newRow("a 7-digit product label, 60 ms") << "1234565" << 60 << true << true << true;
        QTest::newRow("a 7-digit product label, 150 ms") << "1234565" << 150 << true << true << true;
        QTest::newRow("a 7-digit product label, 151 ms") << "1234565" << 151 << true << false << false;
        QTest::newRow("a 6-digit product SKU, 130 ms") << "100200" << 130 << true << true << true;
        QTest::newRow("a 7-digit code of no product, 60 ms") << "1234565" << 60 << false << false << false;
        QTest::newRow("a 5-digit product code, 60 ms") << "12345" << 60 << true << true << false;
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
        QCOMPARE(ScanRule::runIntoSearch(run, namesProduct), intoSearch);
        QCOMPARE(ScanRule::runIntoAmount(run, namesProduct), intoAmount);
    }

    // A typing ended by Enter: its runs at a scanner's pace, written apart by "|" where a key came
    // late; the last is the run the Enter ended ("|" at the end: the Enter came late after it). The
    // products' codes are 8961234953000, 1234565, 4711, 185704800 and SKU-Tea. The code scanned, or
    // nothing for a person's typing.
    void typings_data() {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<int>("slowestGap"); // ms, of the last run, Enter included
        QTest::addColumn<int>("headGap");    // ms, the longest between two keys before the last run
        QTest::addColumn<QString>("intoSearch");
        QTest::addColumn<QString>("intoAmount");
        const QString biscuit = QStringLiteral("8961234953000");
        // One key of a label late: the whole label, never its tail.
        QTest::newRow("a label, a key late near its start") << "8|961234953000" << 6 << 0 << biscuit << biscuit;
        QTest::newRow("a label, a key late in its middle") << "8961234|953000" << 150 << 6 << biscuit << biscuit;
        QTest::newRow("a label, its last key late") << "896123495300|0" << 6 << 6 << biscuit << biscuit;
        QTest::newRow("a label, two keys late") << "89|61234|953000" << 6 << 200 << biscuit << biscuit;
        QTest::newRow("an unknown label, a key late")
            << "8|964001234567" << 6 << 0 << "8964001234567" << "8964001234567";
        QTest::newRow("an unknown label, a key late in its middle")
            << "8964001|234567" << 6 << 6 << "8964001234567" << "8964001234567";
        QTest::newRow("a 7-digit label at 60 ms, a key late") << "12|34565" << 60 << 60 << "1234565" << "1234565";
        QTest::newRow("a SKU, a key late") << "SKU-|Tea" << 100 << 100 << "SKU-Tea" << "SKU-Tea";
        // A short code: into an amount field only at a machine's pace throughout.
        QTest::newRow("a 4-digit label, a key late") << "4|711" << 6 << 0 << "4711" << "";
        QTest::newRow("a 4-digit label at 30 ms") << "4711" << 30 << 0 << "4711" << "4711";
        // A person's figure typed just before a scan: the scan is the code, the figure the person's.
        QTest::newRow("a figure, then a label") << "5|185704800" << 6 << 0 << "185704800" << "185704800";
        QTest::newRow("a figure, then a label with a key late")
            << "4|8|0|8961234|953000" << 6 << 200 << biscuit << biscuit;
        QTest::newRow("a name, then a SKU") << "Bis|SKU-Tea" << 6 << 6 << "SKU-Tea" << "SKU-Tea";
        QTest::newRow("a figure, then a 7-digit label with a key late")
            << "4|8|0|12|34565" << 60 << 200 << "1234565" << "1234565";
        QTest::newRow("a figure, then an unknown label")
            << "5|0|8964001234567" << 6 << 180 << "8964001234567" << "8964001234567";
        QTest::newRow("a figure, then an unknown label with a key late")
            << "5|0|896|4001234567" << 6 << 200 << "8964001234567" << "8964001234567";
        QTest::newRow("an unknown label, two keys late")
            << "89|64001|234567" << 6 << 200 << "8964001234567" << "8964001234567";
        // A name typed into the search moments before a scan: the scan is the code there, the whole
        // label-long number the scanner typed; a person's digits typed one by one, or a short quick
        // ending, are the person's typing still (Enter searches it). Into an amount field letters
        // are no figure: the whole is the code.
        QTest::newRow("a name typed quickly, then an unknown label")
            << "Cookie|96123495300" << 5 << 80 << "96123495300"
            << "Cookie96123495300";
        QTest::newRow("a name typed by hand, then an unknown label")
            << "C|o|o|k|i|e|96123495300" << 5 << 200 << "96123495300"
            << "96123495300";
        QTest::newRow("a name typed quickly, then an unknown label with a key late")
            << "Cookie|9612|3495300" << 5 << 200 << "96123495300"
            << "Cookie96123495300";
        QTest::newRow("a name typed quickly, then an unknown label, its second key late")
            << "Cookie|9|6123495300" << 5 << 200 << "96123495300"
            << "Cookie96123495300";
        QTest::newRow("a name typed quickly, then an unknown label, its last key late")
            << "Cookie|9612349530|0" << 5 << 200 << "96123495300"
            << "";
        QTest::newRow("a name typed quickly, then a label")
            << "Cookie|8961234953000" << 5 << 80 << biscuit << biscuit;
        QTest::newRow("a name, then eight digits typed by hand")
            << "Cookie|1|2|3|4|5|6|7|8" << 200 << 200 << ""
            << "";
        QTest::newRow("a name, then three quick digits") << "Cookie|953" << 30 << 80 << ""
                                                         << "Cookie953";
        // Two keys late in a row, or a lone first key then a late one: a run of one key between the
        // scanner's keys is theirs all the same.
        QTest::newRow("a label, two keys in a row late in its middle")
            << "896|1|234953000" << 6 << 200 << biscuit << biscuit;
        QTest::newRow("a label, its second and fourth keys late")
            << "8|96|1234953000" << 6 << 200 << biscuit << biscuit;
        QTest::newRow("an unknown label, two keys in a row late in its middle")
            << "896|4|001234567" << 6 << 200 << "8964001234567" << "8964001234567";
        QTest::newRow("an unknown label, its second and fourth keys late")
            << "8|96|4001234567" << 6 << 200 << "8964001234567" << "8964001234567";
        QTest::newRow("a 7-digit label at 60 ms, two keys in a row late in its middle")
            << "12|3|4565" << 60 << 200 << "1234565" << "1234565";
        // Its second and third keys late: its first two keys are as a person's figure, but a
        // label-long whole that names a product is that product.
        QTest::newRow("a label, its second and third keys late")
            << "8|9|61234953000" << 6 << 200 << biscuit << biscuit;
        // A person's keys, and a quick end to them.
        QTest::newRow("a name and a quick ending") << "B|i|s|cuit" << 30 << 200 << "" << "cuit";
        QTest::newRow("a name typed quickly, and Enter") << "Biscuit" << 30 << 0 << "Biscuit" << "Biscuit";
        QTest::newRow("a figure and a quick ending") << "1|2|05" << 30 << 200 << "" << "";
        QTest::newRow("a figure of five quick digits after a key") << "4|12345" << 30 << 0 << "" << "12345";
        QTest::newRow("1250, Enter at once") << "1|2|5|0" << 100 << 200 << "" << "";
        QTest::newRow("1250 at 30 ms") << "1250" << 30 << 0 << "1250" << "";
        QTest::newRow("953 at 30 ms") << "953" << 30 << 0 << "953" << "";
        QTest::newRow("a 5-digit code at 60 ms") << "54321" << 60 << 0 << "" << "";
        QTest::newRow("a 7-digit code of no product at 60 ms") << "7654321" << 60 << 0 << "" << "";
        // Enter later than a scanner's: a product's whole code or a label-long number all the same;
        // what only the pace tells is the person's.
        QTest::newRow("a label, Enter late") << "8961234953000|" << 6 << 0 << biscuit << biscuit;
        QTest::newRow("an unknown label, Enter late")
            << "8964001234567|" << 6 << 0 << "8964001234567" << "8964001234567";
        QTest::newRow("a SKU, Enter late") << "SKU-Tea|" << 6 << 0 << "SKU-Tea" << "SKU-Tea";
        QTest::newRow("a 7-digit label at 60 ms, Enter late") << "1234565|" << 60 << 0 << "1234565" << "1234565";
        QTest::newRow("a 7-digit label, a key late and Enter late") << "1|234565|" << 60 << 0 << "1234565"
                                                                    << "1234565";
        QTest::newRow("a 4-digit label at 30 ms, Enter late") << "4711|" << 30 << 0 << "4711" << "";
        QTest::newRow("five quick digits, Enter late") << "12345|" << 30 << 0 << "" << "";
        QTest::newRow("letters at 30 ms, Enter late") << "TEA9|" << 30 << 0 << "" << "";
        QTest::newRow("1250 typed, Enter late") << "1|2|5|0|" << 0 << 200 << "" << "";
        // A product's 7-digit label typed by hand, each key late after the one before: the person's
        // figure (and so, the limit, is such a label from a scanner whose keys came late twice).
        QTest::newRow("a 7-digit label typed by hand") << "1|2|3|4|5|6|5" << 100 << 200 << "" << "";
        QTest::newRow("a 7-digit label typed by hand, Enter late") << "1|2|3|4|5|6|5|" << 0 << 200 << "" << "";
        QTest::newRow("a 7-digit label, two keys late near its start") << "1|2|34565" << 60 << 200 << "" << "";
    }

    void typings() {
        QFETCH(QString, runs);
        QFETCH(int, slowestGap);
        QFETCH(int, headGap);
        QFETCH(QString, intoSearch);
        QFETCH(QString, intoAmount);
        static const QSet<QString> codes{QStringLiteral("8961234953000"), QStringLiteral("1234565"),
                                         QStringLiteral("4711"), QStringLiteral("185704800"),
                                         QStringLiteral("SKU-Tea")};
        const ScanRule::NamesProduct namesProduct = [](const QString& code) { return codes.contains(code); };
        ScanRule::Typing typing;
        typing.lateEnd = runs.endsWith(QLatin1Char('|'));
        const QStringList parts = runs.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            if (!typing.whole.isEmpty()) {
                typing.lateKeys.append(typing.whole.size());
            }
            typing.whole += part;
        }
        typing.run = {parts.last(), quint64(slowestGap)};
        typing.headGap = quint64(headGap);
        QCOMPARE(ScanRule::scannedIntoSearch(typing, namesProduct).value_or(QString()), intoSearch);
        QCOMPARE(ScanRule::scannedIntoAmount(typing, namesProduct).value_or(QString()), intoAmount);
    }
};

QTEST_MAIN(ScanRuleTest)
#include "scan_rule_test.moc"
