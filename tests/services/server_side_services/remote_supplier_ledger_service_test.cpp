/*
 * Drives the supplier, purchase and ledger services against a development server and checks both
 * the requests they send and the results they build from the answers. One account is made before
 * the first test, and its token goes with the service calls of them all. Before each test the
 * injected faults and the request log are emptied, but not the stored rows, so a test finds its
 * own rows by id or as the last one listed. A failed call surfaces as an AppError thrown out of
 * runTask, and the tests compare its text or just its type.
 */
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_purchase_service.h"
#include "services/server_side_services/remote_supplier_ledger_service.h"
#include "services/server_side_services/remote_supplier_service.h"
#include "services/server_side_services/remote_sync_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

// Suppliers, their purchases and their ledger rows on the development server.
class RemoteSupplierLedgerServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Members are built in the order they are declared and destroyed in reverse, so the
    // environment is set up before the server and outlives it.
    DevServerFixture server;
    // Empty until initTestCase fills it; the tests only read it.
    QString token;

    // Just the e-mail varies. An empty string and std::nullopt are different inputs here:
    // twoSuppliersWithoutEmail expects the first to be accepted and the second to be refused.
    Supplier supplier(const std::optional<QString>& email) {
        Supplier supplier;
        supplier.firstName = QStringLiteral("Hamid");
        supplier.lastName = QStringLiteral("Traders");
        supplier.email = email;
        supplier.city = QStringLiteral("Lahore");
        return supplier;
    }

    // Gives the server's id from the answer. A refused create throws from here and ends the
    // calling test; an answer without a numeric id would read as 0.
    qint64 createdSupplier(const std::optional<QString>& email) {
        return runTask(RemoteSupplierService::createSupplier(supplier(email), token))
            .value(QStringLiteral("id"))
            .toInteger();
    }

private slots:
    // Qt Test runs this once before the first test, so the account is there for each of them.
    void initTestCase() {
        token = server.createAccount(QStringLiteral("ledger@shop.pk"), QStringLiteral("secret123")).token;
    }

    // Runs before each test and before each data row, so a fault such as the 500 on GET /suppliers
    // cannot reach the next test.
    void init() {
        server.faults().clear();
        server.clearRequests();
    }

    void supplierRoundTrip() {
        const qint64 id = createdSupplier(QStringLiteral("hamid@traders.pk"));
        // Taken before the listing below, which adds a request of its own to the log.
        const DevRecordedRequest sent = server.requests().last();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        // The helper sets no postal code and no image, yet the two differ: the empty text field is
        // still sent, while the image part is left out.
        QVERIFY(sent.body.contains("name=\"postalCode\""));
        QVERIFY(!sent.body.contains("name=\"image\""));
        const QList<Supplier> listed = runTask(RemoteSupplierService::getSuppliers(token));
        // Counts on the newest supplier being listed last.
        const Supplier read = listed.last();
        QCOMPARE(read.serverId, id);
        // The server's id lands in serverId and the local id stays empty, so the two can't be
        // mixed up.
        QVERIFY(!read.id);
        QCOMPARE(read.isSynced, 1);
        QVERIFY(read.status);
        QCOMPARE(read.imagePath, QString());
        // copyWith puts the server's id on a supplier that has none, and the request path is built
        // from it: id 7 goes to /suppliers/7.
        QVERIFY(runTask(RemoteSupplierService::updateSupplier(
            supplier(QStringLiteral("new@traders.pk")).copyWith(id), token)));
        QCOMPARE(server.requests().last().path, QStringLiteral("/suppliers/%1").arg(id));
        QVERIFY(runTask(RemoteSupplierService::deleteSupplier(id, token)));
    }

    void twoSuppliersWithoutEmail() {
        const qint64 first = createdSupplier(QString());
        const qint64 second = createdSupplier(QString());
        QVERIFY(first != second);
        // An unchanged count shows that the missing e-mail is refused in the client, before
        // anything is sent. The exception alone would not tell that from a refusal by the server.
        const int before = server.requests().size();
        QVERIFY_THROWS_EXCEPTION(
            AppError, runTask(RemoteSupplierService::createSupplier(supplier(std::nullopt), token)));
        QCOMPARE(server.requests().size(), before);
    }

    void supplierFailuresRaiseTheirText() {
        const qint64 id = createdSupplier(QStringLiteral("taken@traders.pk"));
        try {
            runTask(
                RemoteSupplierService::createSupplier(supplier(QStringLiteral("taken@traders.pk")), token));
            // Reached only when nothing was thrown, so a create that succeeds by mistake cannot
            // pass unnoticed.
            QFAIL("a taken e-mail must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create supplier"));
        }
        // Adding 5000 goes well past the few ids given out in this run, so the delete names a
        // supplier the server does not have.
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteSupplierService::deleteSupplier(id + 5000, token)));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/suppliers"), fault(500));
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteSupplierService::getSuppliers(token)));
    }

    void ledgerRowsArePostedUnderTheSupplier() {
        const qint64 supplierId = createdSupplier(QStringLiteral("ledger@traders.pk"));
        SupplierPayment payment;
        payment.amount = Money::fromWhole(40);
        // The test makes no purchase 3; the payment is still expected to be recorded under the
        // supplier.
        payment.purchaseId = 3;
        // The time of day is there to be dropped: 09:00 on 5 March is sent as the bare date
        // 2024-03-05.
        payment.paymentDate = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        const std::optional<qint64> paymentId =
            runTask(RemoteSupplierLedgerService::createPayment(payment, supplierId, token));
        QVERIFY(paymentId);
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/suppliers/%1/payments").arg(supplierId));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value(QStringLiteral("paymentDate")).toString(), QStringLiteral("2024-03-05"));
        // The path alone names the supplier, so the body must not repeat it.
        QVERIFY(!body.contains(QStringLiteral("supplierId")));

        SupplierCreditNote note;
        note.amount = Money::fromWhole(15);
        QVERIFY(runTask(RemoteSupplierLedgerService::createCreditNote(note, supplierId, token)));
        SupplierReturn goods;
        goods.reference = QStringLiteral("RET-9");
        SupplierReturnItem line;
        line.productId = 4;
        line.quantity = 2;
        line.unitCost = Money::fromWhole(5);
        goods.items = {line};
        QVERIFY(runTask(RemoteSupplierLedgerService::createReturn(goods, supplierId, token)));
    }

    // The server works a return's totals out in money: as REALs, 3 × 0.10 and 6 × 0.05 are each
    // 0.30000000000000004 and the return 0.6000000000000001. A payment under half a paisa is no
    // payment.
    void ledgerAmountsAreMoneyOnTheServer() {
        const qint64 supplierId = createdSupplier(QStringLiteral("paisa@traders.pk"));
        SupplierReturnItem tea;
        tea.productId = 4;
        tea.quantity = 3;
        tea.unitCost = Money::fromDouble(0.10);
        SupplierReturnItem soap;
        soap.productId = 5;
        soap.quantity = 6;
        soap.unitCost = Money::fromDouble(0.05);
        SupplierReturn goods;
        goods.reference = QStringLiteral("RET-P");
        goods.items = {tea, soap};
        const std::optional<qint64> id =
            runTask(RemoteSupplierLedgerService::createReturn(goods, supplierId, token));
        QVERIFY(id);
        // The create call hands back just an id, so the stored totals are read from the full
        // backup.
        const QJsonObject data =
            runTask(RemoteSyncService::fullSync(token)).value(QStringLiteral("data")).toObject();
        // No real total is negative, so -1 makes a return missing from the backup fail the
        // comparison below.
        double total = -1;
        for (const QJsonValue& row : data.value(QStringLiteral("supplier_returns")).toArray()) {
            // Other tests post returns for the same account, so the row is picked by id, not by
            // place.
            if (row.toObject().value(QStringLiteral("id")).toInteger() == *id) {
                total = row.toObject().value(QStringLiteral("totalAmount")).toDouble();
            }
        }
        // QCOMPARE_EQ uses plain equality. QCOMPARE compares doubles with a tolerance and would
        // let 0.6000000000000001 pass as 0.60.
        QCOMPARE_EQ(total, 0.60);
        QList<double> lineCosts;
        for (const QJsonValue& row : data.value(QStringLiteral("supplier_return_items")).toArray()) {
            if (row.toObject().value(QStringLiteral("returnId")).toInteger() == *id) {
                lineCosts.append(row.toObject().value(QStringLiteral("totalCost")).toDouble());
            }
        }
        // Checked first, because at() must not be called with an index past the end.
        QCOMPARE(lineCosts.size(), 2);
        QCOMPARE_EQ(lineCosts.at(0), 0.30);
        QCOMPARE_EQ(lineCosts.at(1), 0.30);

        SupplierPayment payment;
        // 0.004 is below 0.005 and so comes to 0.00 in whole paisas. The test does not tell which
        // side refuses it.
        payment.amount = Money::fromDouble(0.004);
        QVERIFY_THROWS_EXCEPTION(
            AppError, runTask(RemoteSupplierLedgerService::createPayment(payment, supplierId, token)));
    }

    void ledgerFailuresCarryTheStatus_data() {
        // Selects the call under test: 0 posts a payment, 1 a credit note, anything else a return.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("payment") << 0 << QStringLiteral("Failed to record payment (404)");
        QTest::newRow("credit note") << 1 << QStringLiteral("Failed to create credit note (404)");
        QTest::newRow("return") << 2 << QStringLiteral("Failed to record return (404)");
    }

    void ledgerFailuresCarryTheStatus() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Far above the ids given out here, so the post is answered with 404, which the ledger
        // texts carry in brackets.
        const qint64 unknownSupplier = 987654;
        SupplierPayment payment;
        // A payment of next to nothing is refused for its amount, so a real sum leaves the unknown
        // supplier as the reason for the failure.
        payment.amount = Money::fromWhole(10);
        try {
            if (kind == 0) {
                runTask(RemoteSupplierLedgerService::createPayment(payment, unknownSupplier, token));
            } else if (kind == 1) {
                runTask(RemoteSupplierLedgerService::createCreditNote(SupplierCreditNote(), unknownSupplier,
                                                                      token));
            } else {
                runTask(RemoteSupplierLedgerService::createReturn(SupplierReturn(), unknownSupplier, token));
            }
            QFAIL("the post must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void answerWithoutIdGivesNothing() {
        const qint64 supplierId = createdSupplier(QStringLiteral("noid@traders.pk"));
        DevFault answer;
        answer.status = 200;
        answer.body = R"({"success":true})";
        // The fault is set for the path pattern with {id}, while the request goes to the
        // supplier's real number. An accepted answer without an id must give an empty optional,
        // neither an exception nor an id of 0.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/payments"), answer);
        SupplierPayment payment;
        payment.amount = Money::fromWhole(10);
        QVERIFY(!runTask(RemoteSupplierLedgerService::createPayment(payment, supplierId, token)));
    }

    void purchaseRoundTrip() {
        const qint64 supplierServerId = createdSupplier(QStringLiteral("bills@traders.pk"));
        Purchase purchase;
        purchase.supplierId = supplierServerId + 1000; // a local id the server has never given
        purchase.reference = QStringLiteral("PO-77");
        purchase.totalAmount = Money::fromWhole(120);
        PurchaseItem item;
        item.productId = 9;
        item.quantity = 3;
        item.totalCost = Money::fromWhole(120);
        purchase.items = {item};
        // Local ids are not the server's: the server refuses a supplier or a product it does not have.
        QCOMPARE(failureOf(RemotePurchaseService::createPurchase(purchase.toJson(), token)),
                 QStringLiteral("Failed to create purchase"));
        // The server's supplier id replaces the local one. With nothing in the second argument,
        // product 9 goes out as a null productId, and the server accepts the purchase it refused
        // above.
        const QJsonObject body = purchase.toServerJson(supplierServerId, {});
        QCOMPARE(body.value(QStringLiteral("supplierId")).toInteger(), supplierServerId);
        // isNull is false for a missing key, so this also proves that productId is present in the
        // item.
        QVERIFY(body.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("productId")).isNull());
        const QJsonObject created = runTask(RemotePurchaseService::createPurchase(body, token));
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        const QJsonArray listed = runTask(RemotePurchaseService::getPurchases(token));
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));
        // Unlike a supplier, a purchase read back holds the server's id in id itself.
        const Purchase read = Purchase::fromMap(listed.last().toObject().toVariantMap());
        QCOMPARE(read.id, id);
        QCOMPARE(read.totalAmount, Money::fromWhole(120));
        QVERIFY(read.status_);
        QCOMPARE(read.supplierId, supplierServerId);
        QVERIFY(runTask(RemotePurchaseService::updatePurchase(id, body, token)));
        QVERIFY(runTask(RemotePurchaseService::deletePurchase(id, token)));
        // The second delete must fail, which also shows that the first one removed the row.
        try {
            runTask(RemotePurchaseService::deletePurchase(id, token));
            QFAIL("deleting twice must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to delete purchase"));
        }
        try {
            runTask(RemotePurchaseService::createPurchase(Purchase().toServerJson(std::nullopt, {}), token));
            QFAIL("a purchase without reference must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create purchase"));
        }
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(RemoteSupplierLedgerServiceTest)
#include "remote_supplier_ledger_service_test.moc"
