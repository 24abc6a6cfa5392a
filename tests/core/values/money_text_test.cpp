#include "core/values/money_text.h"

#include <QtTest>

// Amounts as people read them, on the till's screens and on receipts: money first, then two
// decimals and the symbol at its place.
class MoneyTextTest : public QObject {
    Q_OBJECT

private slots:
    void writes_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "Rs" << false << "Rs 0.00";
        QTest::newRow("paisa") << 0.05 << "Rs" << false << "Rs 0.05";
        QTest::newRow("one decimal") << 1.5 << "Rs" << false << "Rs 1.50";
        QTest::newRow("no grouping") << 1234567.89 << "Rs" << false << "Rs 1234567.89";
        QTest::newRow("half a paisa rounds away from zero") << 2.675 << "Rs" << false << "Rs 2.68";
        QTest::newRow("negative half a paisa") << -0.005 << "Rs" << false << "Rs -0.01";
        QTest::newRow("below half a paisa is no minus") << -0.004 << "Rs" << false << "Rs 0.00";
        QTest::newRow("symbol after") << 12.5 << "PKR" << true << "12.50 PKR";
        QTest::newRow("empty symbol keeps its space") << 1.0 << "" << false << " 1.00";
    }

    void writes() {
        QFETCH(double, amount);
        QFETCH(QString, symbol);
        QFETCH(bool, after);
        QFETCH(QString, text);
        const MoneyText::SymbolPlace place =
            after ? MoneyText::SymbolPlace::after : MoneyText::SymbolPlace::before;
        QCOMPARE(MoneyText::of(Money::fromDouble(amount), symbol, place), text);
        if (symbol == QLatin1String("Rs") && !after) {
            QCOMPARE(MoneyText::rupees(amount), text);
        }
    }
};

QTEST_MAIN(MoneyTextTest)
#include "money_text_test.moc"
