// A sale's line as the orders table keeps it: what the till writes reads back the same, a line of
// another build or of the server keeps every key it came with, and each reader treats a value of
// the wrong kind as its callers expect.
#include "core/shell/app_error.h"
#include "models/order.h"
#include "models/order_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class OrderLineTest : public QObject {
    Q_OBJECT

private slots:
    // The figures the till writes come back as money, through the stored row's JSON text.
    void aWrittenLineReadsBack() {
        OrderLine line;
        line.setProductId(std::nullopt);
        line.setLocalProductId(12);
        line.setProductName(QStringLiteral("Tea"));
        line.setPrice(*Money::parse(u"2.675"));
        line.setQuantity(3);
        line.setLineDiscount(*Money::parse(u"0.05"));
        line.setTotal(*Money::parse(u"7.98"));
        line.setType(QStringLiteral("standard"));
        const OrderLineTransfer moved{QStringLiteral("Cash In"), Money::fromWhole(1000),
                                      Money::fromWhole(10)};
        line.setTransfer(moved);

        Order order;
        order.orderNumber = QStringLiteral("ORD-1");
        order.items = {line};
        const Order back = Order::fromMap(order.toMap());
        QCOMPARE(back.items.size(), 1);
        const OrderLine& read = back.items.first();
        QCOMPARE(read, line);
        QVERIFY(!read.hasProductId());
        QCOMPARE(read.localProductId(), std::optional<qint64>(12));
        QCOMPARE(read.productName(), QStringLiteral("Tea"));
        QCOMPARE(read.price(), Money::fromMinorUnits(268));
        QCOMPARE(read.quantity(), 3);
        QCOMPARE(read.total(), std::optional<Money>(Money::fromMinorUnits(798)));
        QCOMPARE(read.type(), QStringLiteral("standard"));
        QCOMPARE(read.transfer(), std::optional<OrderLineTransfer>(moved));
        QCOMPARE(read.lenient().lineDiscount, Money::fromMinorUnits(5));

        OrderLine sent = read;
        sent.removeLocalProductId();
        sent.removeTransfer();
        sent.setProductId(77);
        QVERIFY(sent.hasProductId());
        QVERIFY(!sent.localProductId() && !sent.transfer());
        QCOMPARE(sent.toJson().value(QStringLiteral("productId")).toInteger(), 77);
    }

    // A pulled or older line keeps what the till does not know, values of the wrong kind included:
    // the stored text is the one the sales reports read.
    void aReceivedLineKeepsWhatItCameWith() {
        const QByteArray items =
            R"([{"id":5,"orderId":9,"productId":"2","productName":null,"quantity":"3","total":"4.5"}])";
        QVariantMap row{{"orderNumber", "ORD-2"},
                        {"createdOn", "2026-01-02T10:00:00.000"},
                        {"items", QString::fromUtf8(items)}};
        const Order order = Order::fromMap(row);
        QCOMPARE(QJsonDocument::fromJson(order.itemsJson().toUtf8()), QJsonDocument::fromJson(items));
    }

    void readersOfAValueOfTheWrongKind_data() {
        QTest::addColumn<QJsonObject>("line");
        QTest::addColumn<QString>("strictFailure"); // the key the strict readers name, or none
        QTest::addColumn<QString>("lenientPrice");
        QTest::addColumn<qint64>("lenientQuantity");
        QTest::newRow("price as text of a number")
            << QJsonObject{{"price", "12.5"}, {"quantity", 2}} << "price"
            << "12.50" << qint64(2);
        QTest::newRow("price as a word") << QJsonObject{{"price", "ten"}} << "price"
                                         << "0.00" << qint64(0);
        QTest::newRow("quantity as text") << QJsonObject{{"price", 1.0}, {"quantity", "3"}} << "quantity"
                                          << "1.00" << qint64(3);
        QTest::newRow("total as text") << QJsonObject{{"total", "4.5"}} << "total"
                                       << "0.00" << qint64(0);
        QTest::newRow("name as a number") << QJsonObject{{"productName", 7}} << "productName"
                                          << "0.00" << qint64(0);
        QTest::newRow("transfer amount as text")
            << QJsonObject{{"transferType", "Cash In"}, {"transferAmount", "1000"}} << "transferAmount"
            << "0.00" << qint64(0);
        QTest::newRow("every value of its kind")
            << QJsonObject{{"productName", "Tea"}, {"price", 2.5}, {"quantity", 2}, {"total", 5.0}}
            << QString() << "2.50" << qint64(2);
    }

    // The receipt's readers refuse a value of the wrong kind, naming its key; the reprint's readers
    // take a number given as text and read anything else as 0.
    void readersOfAValueOfTheWrongKind() {
        QFETCH(QJsonObject, line);
        QFETCH(QString, strictFailure);
        const OrderLine read = OrderLine::fromJson(line);
        QString failure;
        try {
            read.productName();
            read.price();
            read.quantity();
            read.total();
            read.type();
            read.transfer();
        } catch (const AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure.isEmpty(), strictFailure.isEmpty());
        QVERIFY2(failure.contains(strictFailure), qPrintable(failure));
        const OrderLine::Lenient lenient = read.lenient();
        QTEST(lenient.price.toString(), "lenientPrice");
        QTEST(lenient.quantity, "lenientQuantity");
    }
};

QTEST_GUILESS_MAIN(OrderLineTest)
#include "order_line_test.moc"
