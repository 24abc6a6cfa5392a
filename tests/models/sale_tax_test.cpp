/*
 * Checks the tax calculation for a sale and the choice of its rate from the settings. Taxable
 * goods are the goods less their proportional part of the discount, and the tax is a percentage of
 * that, both compared as exact money. The rate is optional throughout: rateOf yields none when tax
 * does not apply, and of() turns no rate into zero tax.
 */
#include "models/sale_tax.h"

#include <QtTest>

// The tax of one sale: on the goods only, after their share of the order discount, rounded once.
class SaleTaxTest : public QObject {
    Q_OBJECT

private slots:
    void taxOfASale_data() {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("services"); // load, transfers and the till's other services
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("taxable");
        QTest::addColumn<QString>("tax");
        QTest::newRow("no discount") << "350" << "0" << "0" << 10.0 << "350" << "35";
        QTest::newRow("part discount") << "350" << "0" << "50" << 10.0 << "300" << "30";
        // A discount equal to the whole sale must leave exactly zero to tax.
        QTest::newRow("full discount") << "10410" << "0" << "10410" << 10.0 << "0" << "0";
        QTest::newRow("a transfer alone") << "0" << "1020" << "0" << 10.0 << "0" << "0";
        // 50 × 350 / 1,370 = 12.7737… of the discount is the goods'.
        QTest::newRow("goods and a transfer share the discount")
            << "350" << "1020" << "50" << 10.0 << "337.23" << "33.72";
        // The goods carry 500 × 100 / 1,000 = 50 of the discount, which leaves 50 to tax and a tax
        // of 5. The services do not absorb the discount first.
        QTest::newRow("a discount the services alone could cover still shares")
            << "100" << "900" << "500" << 10.0 << "50" << "5";
        // 17.5 % of 0.10 is 0.0175: rounded once, half away from zero.
        QTest::newRow("rounded once") << "0.10" << "0" << "0" << 17.5 << "0.10" << "0.02";
    }

    void taxOfASale() {
        QFETCH(QString, goods);
        QFETCH(QString, services);
        QFETCH(QString, discount);
        QFETCH(double, rate);
        const Money goodsAmount = *Money::parse(goods);
        // The subtotal includes the services because it is the base for sharing the discount: 350
        // + 1,020 = 1,370 in the shared row.
        const Money subtotal = goodsAmount + *Money::parse(services);
        const Money discountAmount = *Money::parse(discount);
        QFETCH(QString, taxable);
        QFETCH(QString, tax);
        // The taxable part is checked apart from the tax, since a small error in the share could
        // disappear when the tax is rounded.
        QCOMPARE(SaleTax::taxableGoods(goodsAmount, subtotal, discountAmount), *Money::parse(taxable));
        QCOMPARE(SaleTax::of(goodsAmount, subtotal, discountAmount, rate), *Money::parse(tax));
        // Without a rate the tax is zero, whatever the goods and the discount are.
        QCOMPARE(SaleTax::of(goodsAmount, subtotal, discountAmount, std::nullopt), Money());
    }

    // Tax is on only while it is enabled with a percentage.
    void rateOfTheSettings_data() {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<std::optional<bool>>("enabled");
        QTest::addColumn<std::optional<double>>("percent");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::newRow("no settings") << false << std::optional<bool>() << std::optional<double>()
                                     << std::optional<double>();
        // A percentage that is still stored has no effect while tax is switched off.
        QTest::newRow("off") << true << std::optional<bool>(false) << std::optional<double>(10)
                             << std::optional<double>();
        QTest::newRow("on without a percentage") << true << std::optional<bool>(true) << std::optional<double>()
                                                 << std::optional<double>();
        QTest::newRow("on at 17.5 %") << true << std::optional<bool>(true) << std::optional<double>(17.5)
                                      << std::optional<double>(17.5);
    }

    void rateOfTheSettings() {
        QFETCH(bool, withSettings);
        QFETCH(std::optional<bool>, enabled);
        QFETCH(std::optional<double>, percent);
        QFETCH(std::optional<double>, rate);
        std::optional<Settings> settings;
        if (withSettings) {
            settings = Settings();
            settings->enableTax = enabled;
            settings->taxPercent = percent;
        }
        // Compares optionals, so "no rate" must come back as none and not as a rate of 0.
        QCOMPARE(SaleTax::rateOf(settings), rate);
    }
};

QTEST_GUILESS_MAIN(SaleTaxTest)
#include "sale_tax_test.moc"
