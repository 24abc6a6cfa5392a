/*
 * Checks how a product is built from a loosely typed map, how it is turned back into a row map,
 * and how sale price, margin and cart line amounts are worked out in money. JSON text passes
 * through a small helper into a variant map and then into Product::fromMap, whose fields are
 * compared with the expected ones. Numbers are forgiven, while text and id fields of the wrong
 * kind raise AppError. The later tests fill products and cart lines directly, and compare amounts
 * exactly so that binary rounding cannot slip through.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/cart_item.h"
#include "models/product.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// A product object as it arrives from the server's JSON.
QVariantMap fromJson(const char* json) {
    // Text that does not parse gives an empty object, so a typo in a test's JSON shows up as a
    // product full of defaults rather than as a parse error.
    return QJsonDocument::fromJson(json).object().toVariantMap();
}
} // namespace

// Qt Test runs the private slots and pairs each one with the slot of the same name ending in
// _data, so the two must be renamed together. The tests share no fields and can run in any order.
class ProductTest : public QObject {
    Q_OBJECT

private slots:
    // The product reader is lenient with numbers: text is parsed, what cannot be read is 0.
    void lenientNumbers_data() {
        QTest::addColumn<QByteArray>("json");
        // Qt Test checks the type of each row value against its column, hence the LL suffix on the
        // whole numbers below: a plain int would not match qint64.
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<double>("salePrice");
        QTest::newRow("numbers") << QByteArray(R"({"quantity": 7, "status": 1, "salePrice": 12.5})") << 7LL
                                 << 1LL << 12.5;
        QTest::newRow("texts") << QByteArray(R"({"quantity": "7", "status": "0", "salePrice": "12.5"})")
                               << 7LL << 0LL << 12.5;
        QTest::newRow("junk") << QByteArray(R"({"quantity": "abc", "status": "x", "salePrice": "cheap"})")
                              << 0LL << 0LL << 0.0;
        QTest::newRow("missing") << QByteArray("{}") << 0LL << 0LL << 0.0;
        QTest::newRow("nulls") << QByteArray(R"({"quantity": null, "status": null, "salePrice": null})")
                               << 0LL << 0LL << 0.0;
        QTest::newRow("status true is not 1") << QByteArray(R"({"status": true})") << 0LL << 0LL << 0.0;
        QTest::newRow("whole real keeps its value")
            << QByteArray(R"({"quantity": 5.0})") << 5LL << 0LL << 0.0;
        // A sale price of 0 counts as not given, and the fallback is parsed as leniently as the
        // sale price itself: the text "12.5" becomes 12.5.
        QTest::newRow("price fills a zero sale price")
            << QByteArray(R"({"salePrice": 0, "price": "12.5"})") << 0LL << 0LL << 12.5;
        QTest::newRow("price ignored beside a sale price")
            << QByteArray(R"({"salePrice": 9, "price": 12.5})") << 0LL << 0LL << 9.0;
    }

    void lenientNumbers() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, quantity);
        QFETCH(qint64, status);
        QFETCH(double, salePrice);
        const Product product = Product::fromMap(fromJson(json.constData()));
        QCOMPARE(product.quantity, quantity);
        QCOMPARE(product.status, status);
        QCOMPARE(product.salePrice, Money::fromDouble(salePrice));
    }

    void textsAndOptionals() {
        const Product empty = Product::fromMap({});
        QCOMPARE(empty.name, QString());
        QCOMPARE(empty.productType, QStringLiteral("product"));
        // With no key at all, the optional fields stay unset instead of becoming 0 or an empty
        // text.
        QVERIFY(!empty.id && !empty.serverId && !empty.margin && !empty.discountValue && !empty.description);

        const Product product = Product::fromMap(fromJson(R"({"id": 4, "serverId": 90, "margin": null,
            "discountValue": "oops", "description": "Tea", "imagePath": "/pics/tea.png"})"));
        QCOMPARE(product.id, 4);
        QCOMPARE(product.serverId, 90);
        QVERIFY(!product.margin);
        QCOMPARE(product.discountValue, Money()); // unreadable text is 0, not none
        QCOMPARE(product.description, QStringLiteral("Tea"));
        QCOMPARE(product.imagePath, QStringLiteral("/pics/tea.png"));
    }

    // "null" is what earlier versions stored for no category, brand or unit: it reads as none.
    void noneStoredAsNullReadsEmpty_data() {
        // Each row holds a bare JSON value, not an object. The inner quotes belong to it, so the
        // text "null" and the JSON null are different inputs.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the text null") << QByteArray(R"("null")") << "";
        QTest::newRow("empty") << QByteArray(R"("")") << "";
        QTest::newRow("JSON null") << QByteArray("null") << "";
        QTest::newRow("a value") << QByteArray(R"("Sun")") << "Sun";
        QTest::newRow("null in capitals is a value") << QByteArray(R"("NULL")") << "NULL";
        QTest::newRow("null within a value") << QByteArray(R"("nullable")") << "nullable";
    }

    void noneStoredAsNullReadsEmpty() {
        QFETCH(QByteArray, json);
        QFETCH(QString, shown);
        // The same value goes into all three fields: the row "Sun" gives {"category": "Sun",
        // "brand": "Sun", "unit": "Sun", "name": "null"}.
        const QByteArray object = "{\"category\": " + json + ", \"brand\": " + json + ", \"unit\": " + json +
                                  ", \"name\": \"null\"}";
        const Product product = Product::fromMap(fromJson(object.constData()));
        QCOMPARE(product.category, shown);
        QCOMPARE(product.brand, shown);
        QCOMPARE(product.unit, shown);
        QCOMPARE(product.name, QStringLiteral("null")); // a name is what it says
    }

    void wrongKindsFailTheRead_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("name as number") << QByteArray(R"({"name": 12})");
        // An id is strict where a quantity is not: "4" is refused here, though a quantity of "7"
        // is read as 7.
        QTest::newRow("id as text") << QByteArray(R"({"id": "4"})");
        QTest::newRow("sku as list") << QByteArray(R"({"sku": []})");
    }

    void wrongKindsFailTheRead() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(AppError, Product::fromMap(fromJson(json.constData())));
    }

    void creationTimeIsReadLeniently() {
        // Taken before the reads, with a second of slack, so a missing or unreadable time must
        // have been replaced by the current one.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(IsoDateTime::parseOrThrow(Product::fromMap({}).createdOn) >= before);
        QVERIFY(IsoDateTime::parseOrThrow(
                    Product::fromMap(fromJson(R"({"createdOn": "yesterday"})")).createdOn) >= before);
        const Product zoned = Product::fromMap(fromJson(R"({"createdOn": "2026-03-01T10:00:00.000Z"})"));
        // Compared in UTC, so the result does not depend on the time zone of the machine running
        // the test.
        QCOMPARE(IsoDateTime::parseOrThrow(zoned.createdOn).toUTC(),
                 QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
        QVERIFY(IsoDateTime::isCanonical(zoned.createdOn)); // kept in the stored form, as local time
    }

    void rowMap() {
        Product product;
        product.name = QStringLiteral("Tea");
        product.purchasePrice = Money::fromWhole(80);
        product.salePrice = Money::fromWhole(100);
        product.createdOn = IsoDateTime::format(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
        QVariantMap row = product.toMap();
        QCOMPARE(row.value(QStringLiteral("margin")).toDouble(), 20.0); // no margin: sale less purchase
        QCOMPARE(row.value(QStringLiteral("description")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("discountValue")).toDouble(), 0.0);
        QVERIFY(!row.value(QStringLiteral("id")).isValid());
        QCOMPARE(row.value(QStringLiteral("createdOn")).toString(),
                 QStringLiteral("2026-01-02T03:04:05.006"));
        // Pins the number of columns in the row: a key added to or dropped from toMap() must be
        // matched here.
        QCOMPARE(row.size(), 20);

        product.margin = Money::fromWhole(5);
        QCOMPARE(product.toMap().value(QStringLiteral("margin")).toDouble(), 5.0);
        const Product back = Product::fromMap(product.toMap());
        QCOMPARE(back.createdOn, product.createdOn);
        QCOMPARE(back.margin, Money::fromWhole(5));
    }

    void cartLineGrossPrice_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<std::optional<Money>>("customPrice");
        QTest::addColumn<Money>("gross");
        // The custom price replaces the sale price: 3 × 8 is 24, not 3 × 10. The optional is
        // spelled out because the row value must have exactly the column's type.
        QTest::newRow("custom price")
            << 3LL << 10.0 << std::optional<Money>(Money::fromWhole(8)) << Money::fromWhole(24);
        QTest::newRow("sale price") << 3LL << 10.0 << std::optional<Money>() << Money::fromWhole(30);
        // As REALs, 3 × 0.10 is 0.30000000000000004.
        QTest::newRow("paisa") << 3LL << 0.10 << std::optional<Money>() << Money::fromMinorUnits(30);
    }

    void cartLineGrossPrice() {
        QFETCH(qint64, quantity);
        QFETCH(double, salePrice);
        QFETCH(std::optional<Money>, customPrice);
        QFETCH(Money, gross);
        CartItem line;
        line.product.salePrice = Money::fromDouble(salePrice);
        line.quantity = quantity;
        line.customPrice = customPrice;
        line.lineDiscount = Money::fromWhole(5); // not taken off the gross price
        QCOMPARE_EQ(line.grossPrice(), gross);
    }

    void marginWithoutAGivenOne_data() {
        QTest::addColumn<double>("purchasePrice");
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<std::optional<double>>("margin");
        QTest::addColumn<double>("finalMargin");
        QTest::newRow("given") << 100.0 << 120.0 << std::optional<double>(5.0) << 5.0;
        QTest::newRow("sale less purchase") << 100.0 << 120.0 << std::optional<double>() << 20.0;
        // As REALs, 10.30 − 10.10 is 0.20000000000000107.
        QTest::newRow("paisa") << 10.10 << 10.30 << std::optional<double>() << 0.20;
        // A loss stays negative instead of stopping at 0: 0.10 − 0.30 gives −0.20.
        QTest::newRow("sold below cost") << 0.30 << 0.10 << std::optional<double>() << -0.20;
    }

    void marginWithoutAGivenOne() {
        QFETCH(double, purchasePrice);
        QFETCH(double, salePrice);
        QFETCH(std::optional<double>, margin);
        QFETCH(double, finalMargin);
        Product product;
        product.purchasePrice = Money::fromDouble(purchasePrice);
        product.salePrice = Money::fromDouble(salePrice);
        // Keeps a margin that was not given apart from a margin of 0; only the former is worked
        // out from the two prices.
        product.margin = margin ? std::optional<Money>(Money::fromDouble(*margin)) : std::nullopt;
        QCOMPARE_EQ(product.finalMargin(), Money::fromDouble(finalMargin));
        // QCOMPARE compares doubles approximately and would accept 0.20000000000000107 for 0.20.
        // QCOMPARE_EQ needs the very same double, which shows that the subtraction was done in
        // money before the conversion.
        QCOMPARE_EQ(product.toMap().value(QStringLiteral("margin")).toDouble(), finalMargin);
    }
};

QTEST_GUILESS_MAIN(ProductTest)
#include "product_test.moc"
