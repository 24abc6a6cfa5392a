// The sale's figures read from its order: the stored lines as the receipt prints them, and each
// amount under its own name, in money.
#include "core/shell/app_error.h"
#include "models/order.h"
#include "models/receipt_data_models.h"

#include <QtTest>

class ReceiptDataModelsTest : public QObject {
    Q_OBJECT

private slots:
    void orderLines_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("name");
        QTest::newRow("whole") << QJsonObject{{"productName", "Tea"},
                                              {"quantity", 3},
                                              {"price", 10.0},
                                              {"total", 25.0}}
                               << qint64(3) << "10.00"
                               << "25.00"
                               << "Tea";
        QTest::newRow("no quantity") << QJsonObject{{"productName", "Tea"}, {"price", 4.5}} << qint64(1)
                                     << "4.50"
                                     << "4.50"
                                     << "Tea";
        QTest::newRow("fraction cut") << QJsonObject{{"quantity", 2.7}, {"price", 1.1}} << qint64(2) << "1.10"
                                      << "2.20"
                                      << "";
        QTest::newRow("null quantity")
            << QJsonObject{{"quantity", QJsonValue()}, {"total", 9.0}} << qint64(1) << "0.00"
            << "9.00"
            << "";
    }

    // A stored line: a missing quantity is 1, a fraction is cut, a missing total is quantity × price.
    void orderLines() {
        QFETCH(QJsonObject, line);
        QFETCH(qint64, quantity);
        QFETCH(QString, price);
        QFETCH(QString, total);
        QFETCH(QString, name);
        const QList<ReceiptItem> items = ReceiptFigures::itemsOf({OrderLine::fromJson(line)});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].quantity, quantity);
        QCOMPARE(items[0].price.toString(), price);
        QCOMPARE(items[0].total.toString(), total);
        QCOMPARE(items[0].productName, name);
    }

    // Every amount lands under its own name, read as the decimal it was stored as.
    void amountsOfTheOrder() {
        Order order;
        order.subtotal = Money::fromDouble(0.1 + 0.2);
        order.shipping = Money::fromWhole(2);
        order.tax = Money::fromWhole(3);
        order.discount = Money::fromWhole(4);
        order.roundoff = Money::fromDouble(-0.3);
        order.totalAmount = Money::fromDouble(1.005);
        order.cashReceived = Money::fromWhole(7);
        order.changeAmount = Money::fromWhole(8);
        order.items = {
            OrderLine::fromJson(QJsonObject{{"productName", "Tea"}, {"quantity", 1}, {"price", 0.3}})};
        const ReceiptFigures figures = ReceiptFigures::of(order);
        const QStringList amounts{figures.subtotal.toString(),     figures.shipping.toString(),
                                  figures.tax.toString(),          figures.discount.toString(),
                                  figures.roundoff.toString(),     figures.totalAmount.toString(),
                                  figures.cashReceived.toString(), figures.change.toString()};
        QCOMPARE(amounts, (QStringList{"0.30", "2.00", "3.00", "4.00", "-0.30", "1.01", "7.00", "8.00"}));
        QCOMPARE(figures.items.size(), 1);
        QCOMPARE(figures.items[0].total.toString(), QStringLiteral("0.30"));

        ReceiptFigures amountsOnly = figures;
        amountsOnly.items.clear();
        QCOMPARE(ReceiptFigures::amountsOf(order), amountsOnly);
    }

    // A transfer line carries what its account moved and its fee (on this computer only: the server's
    // form of the line has none); services are kept apart from the goods, which alone were taxed,
    // after their share of the discount.
    void transferAndServiceLines() {
        OrderLine cashIn = OrderLine::fromJson(QJsonObject{{"productName", "Cash In - EasyPaisa"},
                                                           {"quantity", 1},
                                                           {"price", 10.0},
                                                           {"total", 10.0},
                                                           {"type", "service"}});
        const OrderLineTransfer moved{QStringLiteral("Cash In"), Money::fromWhole(1000), Money::fromWhole(10)};
        cashIn.setTransfer(moved);
        const OrderLine tea = OrderLine::fromJson(QJsonObject{
            {"productName", "Tea"}, {"quantity", 1}, {"price", 90.0}, {"total", 90.0}, {"type", "standard"}});
        ReceiptFigures figures;
        figures.items = ReceiptFigures::itemsOf({cashIn, tea});
        QVERIFY(figures.items[0].isService);
        QCOMPARE(figures.items[0].transfer, std::optional<OrderLineTransfer>(moved));
        QVERIFY(!figures.items[1].isService);
        QVERIFY(!figures.items[1].transfer);
        QCOMPARE(moved.note([](Money amount) { return amount.toString(); }),
                 QStringLiteral("Cash paid out: 1000.00 | Fee: 10.00"));
        QCOMPARE((OrderLineTransfer{QStringLiteral("Cash Out"), Money::fromWhole(1000), Money::fromWhole(20)})
                     .note([](Money amount) { return amount.toString(); }),
                 QStringLiteral("Transfer: 1000.00 | Fee: 20.00"));
        // A discount of 50 on 100: the goods (90 of it) take 45 of it.
        figures.subtotal = Money::fromWhole(100);
        figures.discount = Money::fromWhole(50);
        QCOMPARE(figures.taxedGoods(), Money::fromWhole(45));

        OrderLine sent = cashIn;
        sent.removeTransfer();
        const QJsonObject fields = sent.toJson();
        QVERIFY(!fields.contains(OrderLineTransfer::typeKey) && !fields.contains(OrderLineTransfer::amountKey) &&
                !fields.contains(OrderLineTransfer::feeKey));
        QVERIFY(!ReceiptFigures::itemsOf({sent}).first().transfer);
    }

    // A stored line of the wrong kind fails the figures with its lines, never the amounts alone.
    void aLineOfTheWrongKind() {
        Order order;
        order.totalAmount = Money::fromWhole(20);
        order.items = {OrderLine::fromJson(QJsonObject{{"productName", "Tea"}, {"price", "ten"}})};
        QVERIFY_THROWS_EXCEPTION(AppError, ReceiptFigures::of(order));
        QCOMPARE(ReceiptFigures::amountsOf(order).totalAmount, Money::fromWhole(20));
    }
};

QTEST_GUILESS_MAIN(ReceiptDataModelsTest)
#include "receipt_data_models_test.moc"
