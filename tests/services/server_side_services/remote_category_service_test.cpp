/*
 * Runs the category and barcode services against a development server owned by the test object,
 * and checks both the requests they send and how they read the answers. A test either uses the
 * server's own behaviour or plants a canned answer for one method and path. init clears those
 * planted answers before each test and each data row, so none reaches the next. runTask gives a
 * call's result or lets its exception out, while failureOf gives the text of the failure. The
 * account signed in by initTestCase is shared, so what one test stores under it is still there for
 * the next.
 */
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_barcode_service.h"
#include "services/server_side_services/remote_category_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// The local product id (3) and the server's (41) differ on purpose, so a test can tell which of
// the two was sent. Passing std::nullopt stands for a product that has no server id.
BarcodeUpload label(const QString& value, std::optional<qint64> serverProductId = 41) {
    GeneratedBarcode barcode;
    barcode.productId = 3;
    barcode.productName = QStringLiteral("Tea");
    barcode.sku = QStringLiteral("TEA-1");
    barcode.barcodeValue = value;
    barcode.price = Money::fromWhole(120);
    barcode.companyName = QStringLiteral("Store");
    barcode.generatedAt = QStringLiteral("2026-01-01T10:00:00.000");
    return {barcode, serverProductId};
}
} // namespace

// Categories and barcode labels: the two catalogue families sent as JSON.
class RemoteCategoryServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        owner = server.createAccount(QStringLiteral("categories@shop.test"), QStringLiteral("secret1"));
    }
    void init() { server.faults().clear(); }

    // A create sent again under its key (its first answer was lost) after the category was renamed:
    // one category on the server, under the new name.
    // A create sent again under its key is answered as the first was, and makes nothing more; the key
    // with another body is refused, and that refusal is not kept under the key.
    void aCreateSentAgainUnderItsKey() {
        // A separate account keeps "Snacks" out of the shared one, where createListUpdateDelete
        // counts on finding exactly two categories.
        const auto shop =
            server.createAccount(QStringLiteral("renamed@shop.test"), QStringLiteral("secret1"));
        const QString key = QStringLiteral("install:categories:7:2026-01-02T10:00:00.000");
        const QJsonObject first = runTask(RemoteCategoryService::createCategory(
            QStringLiteral("Snacks"), QStringLiteral("1"), shop.token, key));
        // Same key and same body: the answer must carry the first id, so the caller can treat a
        // repeat like the original create.
        const QJsonObject again = runTask(RemoteCategoryService::createCategory(
            QStringLiteral("Snacks"), QStringLiteral("1"), shop.token, key));
        QCOMPARE(again.value(QStringLiteral("id")), first.value(QStringLiteral("id")));
        try {
            runTask(RemoteCategoryService::createCategory(QStringLiteral("Sweets"), QStringLiteral("1"),
                                                          shop.token, key));
            QFAIL("the key was taken with another body");
        } catch (const ServerRefusal& refusal) {
            // The status is read from ServerRefusal: 422 tells a key reused with another body
            // apart from other failures.
            QCOMPARE(refusal.status(), 422);
        }
        // The server's list is the real proof: one "Snacks" means that the repeat stored no second
        // row and the refused "Sweets" stored nothing.
        QStringList names;
        for (const Category& category : runTask(RemoteCategoryService::getCategories(shop.token))) {
            names << category.name;
        }
        QCOMPARE(names, QStringList{QStringLiteral("Snacks")});
    }

    void createListUpdateDelete() {
        const QJsonObject created = runTask(
            RemoteCategoryService::createCategory(QStringLiteral("Tea"), QStringLiteral("1"), owner.token));
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        runTask(
            RemoteCategoryService::createCategory(QStringLiteral("Old"), QStringLiteral("0"), owner.token));
        QList<Category> all = runTask(RemoteCategoryService::getCategories(owner.token));
        QCOMPARE(all.size(), 2);
        // "Tea" comes first although "Old" sorts before it by name, so the list is expected in
        // order of creation. The checks on first() and last() depend on that.
        QCOMPARE(all.first().serverId, id);
        QCOMPARE(all.first().status, true);
        QCOMPARE(all.last().status, false);
        QCOMPARE(all.first().isSynced, 1);
        // The last recorded request is the list call, not a create, so this shows that the JSON
        // content type is sent on the GET too.
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));

        QVERIFY(runTask(RemoteCategoryService::updateCategory(id, QStringLiteral("Green Tea"),
                                                              QStringLiteral("0"), owner.token)));
        all = runTask(RemoteCategoryService::getCategories(owner.token));
        QCOMPARE(all.first().name, QStringLiteral("Green Tea"));
        QVERIFY(runTask(RemoteCategoryService::deleteCategory(id, owner.token)));
        // The row went with the delete above, so a second delete and an update of the same id must
        // both fail, each with the text of its own operation.
        QCOMPARE(failureOf(RemoteCategoryService::deleteCategory(id, owner.token)),
                 QStringLiteral("Failed to delete category"));
        QCOMPARE(failureOf(RemoteCategoryService::updateCategory(id, QStringLiteral("X"), QStringLiteral("1"),
                                                                 owner.token)),
                 QStringLiteral("Failed to update category"));
        // "Old" is still stored, so this create fails on a name already in use. The different
        // status does not make it a new category.
        QCOMPARE(failureOf(RemoteCategoryService::createCategory(QStringLiteral("Old"), QStringLiteral("1"),
                                                                 owner.token)),
                 QStringLiteral("Failed to create category"));
    }

    // Planted answers give the reader forms of status and createdOn that the test controls, which
    // the server's own list need not produce.
    void serverListReading() {
        server.faults().set(
            QStringLiteral("GET"), QStringLiteral("/categories"),
            fault(200, R"([{"id": 1, "name": "A", "status": "1", "createdOn": "2026-01-01T10:00:00Z"},
                                           {"id": 2, "name": "B", "status": true, "createdOn": "2026-01-01T10:00:00Z"}])"));
        const QList<Category> all = runTask(RemoteCategoryService::getCategories(owner.token));
        // Only the text "1" counts as active in this pair: the first row reads as true, while the
        // JSON value true in the second reads as false.
        QCOMPARE(all.at(0).status, true);
        QCOMPARE(all.at(1).status, false);
        // Compared in UTC because the text ends in Z; the result then does not depend on the time
        // zone of the machine.
        QCOMPARE(all.at(0).createdOn.toUTC(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/categories"),
                            fault(200, R"([{"id": 1, "name": "A", "status": 1, "createdOn": "soon"}])"));
        // A createdOn that is no date must fail the whole fetch rather than give a category with
        // an empty date.
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteCategoryService::getCategories(owner.token)));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/categories"), fault(500));
        QCOMPARE(failureOf(RemoteCategoryService::getCategories(owner.token)),
                 QStringLiteral("Failed to fetch categories"));
    }

    void bulkBarcodesAnswer201WithIds() {
        const QList<qint64> ids = runTask(RemoteBarcodeService::bulkCreateBarcodes(
            {label(QStringLiteral("111")), label(QStringLiteral("222"), std::nullopt)}, owner.token));
        QCOMPARE(ids.size(), 2);
        // Ids are expected to rise in the order the labels were sent, so the first id belongs to
        // "111" and the last to "222".
        QVERIFY(ids.first() < ids.last());
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        const QJsonObject first = sent.value(QStringLiteral("barcodes")).toArray().first().toObject();
        QCOMPARE(first.value(QStringLiteral("barcodeValue")).toString(), QStringLiteral("111"));
        // The server's product id, not the local one; null for a product that is gone.
        QCOMPARE(first.value(QStringLiteral("productId")).toInteger(), 41);
        QVERIFY(sent.value(QStringLiteral("barcodes")).toArray().last().toObject().value(QStringLiteral("productId")).isNull());
        QCOMPARE(first.value(QStringLiteral("price")).toDouble(), 120.0);
        // These are bookkeeping fields of the local row and must not be part of what the server
        // receives.
        QVERIFY(!first.contains(QStringLiteral("id")) && !first.contains(QStringLiteral("serverId")) &&
                !first.contains(QStringLiteral("isSynced")));

        QVERIFY(runTask(RemoteBarcodeService::deleteBarcode(ids.first(), owner.token)));
        QCOMPARE(failureOf(RemoteBarcodeService::deleteBarcode(ids.first(), owner.token)),
                 QStringLiteral("Failed to delete barcode"));
    }

    // The outcome column holds either the returned ids joined as text or the message of the error,
    // so one comparison serves both kinds of row.
    void bulkBarcodeAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // Ids in the body do not help when the status is 200: the bulk create expects 201.
        QTest::newRow("200 with ids")
            << 200 << QByteArray(R"({"ids": [1, 2]})") << QStringLiteral("Failed to bulk sync barcodes");
        QTest::newRow("201 without ids")
            << 201 << QByteArray(R"({"success": true})") << QStringLiteral("Server did not return IDs");
        QTest::newRow("201 with null ids")
            << 201 << QByteArray(R"({"ids": null})") << QStringLiteral("Server did not return IDs");
        // Two labels are sent and one id comes back. The service hands the short list on without
        // an error, so a caller must not assume one id per label.
        QTest::newRow("201 with fewer ids") << 201 << QByteArray(R"({"ids": [9]})") << QStringLiteral("9");
        QTest::newRow("500") << 500 << QByteArray() << QStringLiteral("Failed to bulk sync barcodes");
    }

    void bulkBarcodeAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), fault(status, body));
        QString result;
        try {
            const QList<qint64> ids = runTask(RemoteBarcodeService::bulkCreateBarcodes(
                {label(QStringLiteral("1")), label(QStringLiteral("2"))}, owner.token));
            // The ids are joined without a separator, so [9] gives "9", while [1, 2] would give
            // "12".
            for (qint64 id : ids) {
                result += QString::number(id);
            }
        } catch (const AppError& error) {
            result = error.message();
        }
        QCOMPARE(result, outcome);
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment is set up
    // before the server starts and outlives it.
    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn owner;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RemoteCategoryServiceTest)
#include "remote_category_service_test.moc"
