/*
 * Checks the product and stock movement services against a development server: the exact form
 * fields they send, the answers they accept and the errors they raise. Products travel as
 * multipart forms and movements as JSON. The tests share one account, and stored products outlive
 * the test that made them, so each test uses SKUs of its own. init clears planted faults and
 * recorded requests, which keeps requests().last() tied to the current test. Movements refer to a
 * product by its server id, so that test has to create the product first.
 */
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_product_service.h"
#include "services/server_side_services/remote_stock_movement_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// Amounts are already text here, as the form sends them. Margin, discount and description are left
// unset so tests can see what the service puts in their place. The name is built from the SKU:
// "C-1" gives "Tea C-1".
ProductFormFields fields(const QString& sku) {
    ProductFormFields f;
    f.name = QStringLiteral("Tea ") + sku;
    f.sku = sku;
    f.category = QStringLiteral("Beverages");
    f.brand = QStringLiteral("Royal");
    f.purchasePrice = QStringLiteral("80.0");
    f.salePrice = QStringLiteral("100.0");
    f.unit = QStringLiteral("pcs");
    f.quantity = QStringLiteral("12");
    f.quantityAlert = QStringLiteral("3");
    f.productType = QStringLiteral("product");
    f.status = QStringLiteral("1");
    f.createdBy = QStringLiteral("owner");
    return f;
}
} // namespace

class RemoteProductServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        owner = server.createAccount(QStringLiteral("products@shop.test"), QStringLiteral("secret1"));
    }
    void init() {
        server.faults().clear();
        server.clearRequests();
    }

    void createSendsTextFieldsAndListsIt() {
        const QJsonObject created =
            runTask(RemoteProductService::createProduct(fields(QStringLiteral("C-1")), owner.token));
        QVERIFY(created.value(QStringLiteral("id")).toInteger() > 0);
        const DevRecordedRequest sent = server.requests().last();
        // Only the start is compared because the boundary that follows is part of the same header.
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ") + owner.token.toUtf8());
        // Each text runs from the field's name over the blank line to the end of its value, so it
        // matches the exact value. Unset numbers must go out as 0 and an unset description as an
        // empty field.
        for (const char* field :
             {"name=\"margin\"\r\n\r\n0\r\n", "name=\"discountValue\"\r\n\r\n0\r\n",
              "name=\"description\"\r\n\r\n\r\n", "name=\"createdBy\"\r\n\r\nowner\r\n"}) {
            QVERIFY2(sent.body.contains(field), field);
        }
        // A part with a file name would be an upload; this product has no picture, so there must
        // be none.
        QVERIFY(!sent.body.contains("filename="));

        const QJsonArray all = runTask(RemoteProductService::getProducts(owner.token));
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.last().toObject().value(QStringLiteral("sku")).toString(), QStringLiteral("C-1"));
    }

    // A create for a SKU the server already has must count as a success with the stored product's
    // id, so the caller can link to it instead of failing on each new try. The existing flag tells
    // this apart from a fresh create.
    void existingSkuLinksToTheServersProduct() {
        const qint64 id =
            runTask(RemoteProductService::createProduct(fields(QStringLiteral("DUP")), owner.token))
                .value(QStringLiteral("id"))
                .toInteger();
        const QJsonObject again =
            runTask(RemoteProductService::createProduct(fields(QStringLiteral("DUP")), owner.token));
        QCOMPARE(again.value(QStringLiteral("success")).toBool(), true);
        QCOMPARE(again.value(QStringLiteral("id")).toInteger(), id);
        QCOMPARE(again.value(QStringLiteral("existing")).toBool(), true);
    }

    // Marks the limits of that linking: a 409 without a usable id in a JSON object is a failure,
    // and an id is not accepted under just any status.
    void createFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("409 without id") << 409 << QByteArray(R"({"message": "taken"})");
        QTest::newRow("409 with null id") << 409 << QByteArray(R"({"id": null})");
        QTest::newRow("409 with a list") << 409 << QByteArray("[41]");
        QTest::newRow("422") << 422 << QByteArray(R"({"id": 41})");
        // Even 201 with an id is a failure here, so the create does not take every 2xx status as
        // success.
        QTest::newRow("201") << 201 << QByteArray(R"({"id": 41})");
    }

    void createFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), fault(status, body));
        QCOMPARE(failureOf(RemoteProductService::createProduct(fields(QStringLiteral("F")), owner.token)),
                 QStringLiteral("Failed to create product"));
    }

    void unreadableAnswersAreErrorsNotCrashes() {
        // A 409 body has to be parsed to look for the id, so HTML there gives a parse error. A 409
        // with valid JSON but no id gives the plain "Failed to create product".
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"),
                            fault(409, "<html>conflict</html>"));
        QVERIFY(failureOf(RemoteProductService::createProduct(fields(QStringLiteral("H")), owner.token))
                    .startsWith(QLatin1String("The server's answer is not valid JSON")));
        // An empty object is valid JSON but not the list that is expected, so it must raise an
        // error and not pass as "no products".
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/products"), fault(200, "{}"));
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteProductService::getProducts(owner.token)));
    }

    void updateAndDelete() {
        // Kept as text because updateProduct takes the id as a string; the delete below turns it
        // back into a number.
        const QString id = QString::number(
            runTask(RemoteProductService::createProduct(fields(QStringLiteral("U-1")), owner.token))
                .value(QStringLiteral("id"))
                .toInteger());
        // Starts from the same fields as the create, so the SKU stays and only the three entries
        // set below differ.
        ProductFormFields changed = fields(QStringLiteral("U-1"));
        changed.name = QStringLiteral("Green Tea");
        changed.margin = QStringLiteral("7.0");
        changed.description = QStringLiteral("Loose leaf");
        const QJsonObject updated = runTask(RemoteProductService::updateProduct(id, changed, owner.token));
        QCOMPARE(updated.value(QStringLiteral("name")).toString(), QStringLiteral("Green Tea"));
        // The update sends what it is given, so the server keeps the stored margin and description.
        QCOMPARE(updated.value(QStringLiteral("description")).toString(), QStringLiteral("Loose leaf"));
        const QByteArray body = server.requests().last().body;
        QVERIFY(body.contains("name=\"margin\"\r\n\r\n7.0\r\n"));
        // The discount was never set, so the update fills it with 0 just as the create does.
        QVERIFY(body.contains("name=\"discountValue\"\r\n\r\n0\r\n"));
        // The fields do hold a createdBy, but the update leaves it out; only the create sends it.
        QVERIFY(!body.contains("name=\"createdBy\""));

        QVERIFY(runTask(RemoteProductService::deleteProduct(id.toLongLong(), owner.token)));
        QCOMPARE(failureOf(RemoteProductService::deleteProduct(id.toLongLong(), owner.token)),
                 QStringLiteral("Failed to delete product"));
        // Runs after the delete, so the id no longer exists and the update has nothing to change.
        QCOMPARE(failureOf(RemoteProductService::updateProduct(id, changed, owner.token)),
                 QStringLiteral("Failed to update product"));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/products"), fault(500));
        QCOMPARE(failureOf(RemoteProductService::getProducts(owner.token)),
                 QStringLiteral("Failed to fetch products"));
    }

    void amountsAsTheServerExpectsThem_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Whole amounts keep one decimal, so 12 becomes "12.0" and not "12".
        QTest::newRow("whole") << 12.0 << QStringLiteral("12.0");
        QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("shortest") << 0.1 << QStringLiteral("0.1");
        // In doubles 0.1 + 0.2 is 0.30000000000000004. The text must be "0.3", so the rounding
        // error of a sum does not reach the server.
        QTest::newRow("a sum of REALs") << (0.1 + 0.2) << QStringLiteral("0.3");
    }

    void amountsAsTheServerExpectsThem() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(RemoteProductService::amountText(amount), text);
    }

    void stockMovementsRoundTrip() {
        const qint64 product =
            runTask(RemoteProductService::createProduct(fields(QStringLiteral("M-1")), owner.token))
                .value(QStringLiteral("id"))
                .toInteger();
        // The unknown product comes first on purpose: the valid movement then sits at position 1,
        // and its index cannot be confused with a simple count from 0.
        const QJsonArray movements{
            QJsonObject{{QStringLiteral("productId"), 999999},
                        {QStringLiteral("change"), 1}}, // unknown product
            QJsonObject{{QStringLiteral("productId"), product},
                        {QStringLiteral("change"), 5},
                        {QStringLiteral("reason"), QStringLiteral("purchase")},
                        {QStringLiteral("movedAt"), QStringLiteral("2026-03-01T10:00:00.000")}}};
        const StockMovementBatchResult result =
            runTask(RemoteStockMovementService::createBatch(movements, owner.token));
        // Indexes are positions in the batch that was sent. Position 0 was skipped without failing
        // the batch, and the single id belongs to position 1.
        QCOMPARE(result.indexes, (QList<qint64>{1}));
        QCOMPARE(result.ids.size(), 1);
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));

        const QJsonArray history = runTask(RemoteStockMovementService::getForProduct(product, owner.token));
        // The product was created with a quantity of 12, but that is not a movement; only the one
        // sent above is listed.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().toObject().value(QStringLiteral("id")).toInteger(), result.ids.first());
        // The recorded path is the bare collection, so the product's id is not part of it.
        QCOMPARE(server.requests().last().path, QStringLiteral("/stock-movements"));
    }

    void stockMovementAnswers() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"),
                            fault(200, R"({"success": true})"));
        const StockMovementBatchResult empty =
            runTask(RemoteStockMovementService::createBatch({}, owner.token));
        // A 200 without the two lists reads as "nothing stored", not as an error.
        QVERIFY(empty.indexes.isEmpty() && empty.ids.isEmpty());
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), fault(500));
        // An empty batch is still sent, since the planted 500 reaches the caller. The status is
        // part of the text, unlike in the product errors.
        QCOMPARE(failureOf(RemoteStockMovementService::createBatch({}, owner.token)),
                 QStringLiteral("Failed to push stock movements (500)"));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/stock-movements"),
                            fault(200, R"({"data": null})"));
        // A null data entry reads as an empty history.
        QVERIFY(runTask(RemoteStockMovementService::getForProduct(1, owner.token)).isEmpty());
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/stock-movements"), fault(404));
        QCOMPARE(failureOf(RemoteStockMovementService::getForProduct(1, owner.token)),
                 QStringLiteral("Failed to fetch stock movements (404)"));
    }

private:
    // Comes first so that it is ready before the server starts and is still there when the server
    // shuts down.
    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn owner;
};

QTEST_GUILESS_MAIN(RemoteProductServiceTest)
#include "remote_product_service_test.moc"
