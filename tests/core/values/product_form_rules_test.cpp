/*
 * Checks the rules that turn typed product fields into a SKU, a barcode, a margin text and a whole
 * number. A SKU is built in two steps: skuPart shortens the company and the name, then
 * skuCandidate joins both with the sequence number. The fallback SKU and the barcode take the time
 * in milliseconds as an argument, so the tests pass a fixed value and get the same result on each
 * run.
 */
#include "core/values/product_form_rules.h"

#include <QtTest>

class ProductFormRulesTest : public QObject {
    Q_OBJECT

private slots:
    void skuParts_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("sequence");
        QTest::addColumn<QString>("sku");
        QTest::newRow("company, name, 42nd") << "Star Mart" << "Green Tea" << qint64(42) << "STA-GRE-0042";
        // A part with no usable character is left out together with its hyphen, so no "STA--0042"
        // appears; the row of symbols ends the same way.
        QTest::newRow("empty name") << "Star Mart" << "" << qint64(42) << "STA-0042";
        QTest::newRow("name of symbols only") << "Star Mart" << "!! ## **" << qint64(1) << "STA-0001";
        QTest::newRow("short names, digits kept") << "7 Up" << "a1" << qint64(9) << "7UP-A1-0009";
        // Characters are filtered before the cut to three: "Çay Evi" loses Ç and the blank,
        // leaving "ayEvi" and then AYE. Cutting first would leave only AY.
        QTest::newRow("letters beyond ASCII dropped") << "Çay Evi" << "Şeker" << qint64(3) << "AYE-EKE-0003";
        // Four digits are a minimum width filled with zeros, not a limit.
        QTest::newRow("five digits are not cut") << "PRD" << "Rice" << qint64(10000) << "PRD-RIC-10000";
    }

    void skuParts() {
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(qint64, sequence);
        QFETCH(QString, sku);
        QCOMPARE(ProductFormRules::skuCandidate(ProductFormRules::skuPart(company), ProductFormRules::skuPart(name),
                                                sequence),
                 sku);
    }

    void skuFallbackTakesTheLastSixDigits() {
        QCOMPARE(ProductFormRules::skuFallback(QStringLiteral("STA"), 1717171234567), QStringLiteral("STA-234567"));
    }

    void margin_data() {
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("text");
        // The percentage is taken of the sale price, not the purchase: 50 / 150 is 33.33 %, and
        // the loss below is -20 / 80, or -25 %.
        QTest::newRow("profit") << "100" << "150" << "50.00 (33.33%)";
        QTest::newRow("loss") << "100" << "80" << "-20.00 (-25.00%)";
        // Without a sale price above zero there is no margin text, which also keeps the division
        // by the sale price away from zero.
        QTest::newRow("sale 0") << "100" << "0" << "";
        QTest::newRow("sale empty") << "100" << "" << "";
        QTest::newRow("sale negative") << "0" << "-5" << "";
        // A purchase price that cannot be read counts as 0, so the whole sale price is margin.
        QTest::newRow("purchase not a number") << "abc" << "120" << "120.00 (100.00%)";
        QTest::newRow("blanks around") << " 90 " << " 120 " << "30.00 (25.00%)";
        QTest::newRow("rounded half away") << "0" << "0.125" << "0.13 (100.00%)";
    }

    void margin() {
        QFETCH(QString, purchase);
        QFETCH(QString, sale);
        QFETCH(QString, text);
        QCOMPARE(ProductFormRules::marginText(purchase, sale), text);
    }

    void barcodeFromSku_data() {
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("barcode");
        // The milliseconds 1717171234567 give "234567" from their eighth character on.
        QTest::newRow("four digits, padded") << "STA-GRE-0042" << "004223456700";
        QTest::newRow("no digits") << "ABC" << "234567000000";
        // The SKU's digits come first, then the time's: 1234567 and 234567 make 13 digits, of
        // which the first 12 stay. Shorter results are filled with zeros on the right.
        QTest::newRow("seven digits, cut") << "1234567" << "123456723456";
        QTest::newRow("many digits, cut") << "987654321098765" << "987654321098";
    }

    void barcodeFromSku() {
        QFETCH(QString, sku);
        QFETCH(QString, barcode);
        QCOMPARE(ProductFormRules::barcodeFromSku(sku, 1717171234567), barcode);
    }

    void typedNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("whole");
        QTest::newRow("plain") << "12" << std::optional<qint64>(12);
        QTest::newRow("blanks and sign") << " -3 " << std::optional<qint64>(-3);
        // A fraction is refused, not cut to 12. Having no value also lets a caller tell unreadable
        // input from a typed 0.
        QTest::newRow("fraction") << "12.5" << std::optional<qint64>();
        QTest::newRow("grouping") << "1,000" << std::optional<qint64>();
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
    }

    void typedNumbers() {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, whole);
        QCOMPARE(ProductFormRules::wholeNumber(typed), whole);
    }
};

QTEST_GUILESS_MAIN(ProductFormRulesTest)
#include "product_form_rules_test.moc"
