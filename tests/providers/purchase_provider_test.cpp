/*
 * Tests for PurchaseProvider, which keeps the list of purchases and exchanges them with a server.
 * Bills are put into the local database, the provider loads, pushes or deletes them, and the tests
 * then compare three places: the list it shows, the local rows, and the rows and requests of a
 * development server run by the fixture. Connectivity, server faults, slow answers and the time
 * limit of the client are set by the tests, so that offline, refused and late cases can be
 * produced at will. Server rows belong to an account, so signIn() has to come before a helper that
 * reads or writes them. Bills and the suppliers and products they name carry local ids here and
 * server ids there, and much of the checking is that the one is turned into the other.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/values/iso_date_time.h"
#include "providers/product_provider.h"
#include "providers/purchase_entry.h"
#include "providers/purchase_provider.h"
#include "providers/supplier_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "services/refused_rows.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/held_reader.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
LocalPurchaseService& purchaseRows() {
    return LocalPurchaseService::instance();
}

// A bill of one line of product 1 (10 units at 5), stored unsynced; answers its id.
qint64 storeBill(const QString& reference, const QString& supplierName, const QString& status,
                 const QString& paymentStatus, int minutesAgo, qint64 supplierId = 0) {
    // The line always names product 1, so a test that wants its stock or its server id checked
    // needs that product, or has to point the line at another one afterwards.
    PurchaseItem item;
    item.productId = 1;
    item.productName = QStringLiteral("Tea");
    item.quantity = 10;
    item.purchasePrice = Money::fromWhole(5);
    item.unitCost = Money::fromWhole(5);
    item.totalCost = Money::fromWhole(50);
    Purchase purchase;
    // The default of 0 means a bill without a supplier; supplierName is then only the text shown.
    purchase.supplierId = supplierId;
    purchase.supplierName = supplierName;
    purchase.reference = reference;
    purchase.status = status;
    // The payment status is taken as given and not worked out from the amounts: a bill stored as
    // "Paid" still has 50 due.
    purchase.paymentStatus = paymentStatus;
    purchase.items = {item};
    purchase.subtotal = Money::fromWhole(50);
    purchase.totalAmount = Money::fromWhole(50);
    purchase.dueAmount = Money::fromWhole(50);
    // The list is sorted by creation time, newest first, so a smaller minutesAgo puts the bill
    // nearer the top.
    purchase.createdOn = IsoDateTime::format(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
    // Storing the bill also raises the stock of its product by the 10 units, where that product
    // exists.
    return purchaseRows().addPurchaseWithItems(purchase);
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
QStringList referencesOf(const QList<Purchase>& purchases) {
    QStringList references;
    for (const Purchase& purchase : purchases) {
        references << purchase.reference;
    }
    return references;
}

QList<DevRecordedRequest> purchaseRequestsTo(const QList<DevRecordedRequest>& requests, const QString& method,
                                     const QString& path) {
    QList<DevRecordedRequest> found;
    for (const DevRecordedRequest& request : requests) {
        // The path is matched by its beginning: "/purchases" also takes in "/purchases/5", while
        // "/purchases/" with the slash leaves only requests for a single row.
        if (request.method == method && request.path.startsWith(path)) {
            found << request;
        }
    }
    return found;
}
} // namespace

class PurchaseProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One server serves the whole class. Between tests its faults and recorded requests are
    // cleared, but its rows stay, kept apart by account.
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Filled by signIn(); serverRow() and serverRows() use its id, so they mean nothing before
    // that call.
    DevServerFixture::SignedIn account;

    // The time in the address makes a new account for each call, so its collections on the server
    // start out empty. The token is stored last, which is what makes the providers count as signed
    // in.
    void signIn() {
        account = server.createAccount(QStringLiteral("owner%1@shop.pk").arg(QDateTime::currentMSecsSinceEpoch()),
                                       QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
    }

    QJsonObject serverRow(const QString& collection, const QJsonObject& row) {
        QJsonObject stored;
        // The row goes straight into the store of the signed-in account instead of through a
        // request. The answer is the row as stored, with the id the server gave it.
        server.inServer([&](DevAccountServer& dev) { stored = dev.store().insert(account.id, collection, row); });
        return stored;
    }

    static qint64 serverIdOfProduct(qint64 product) {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT serverId FROM products WHERE id = ?"),
                               {product});
    }

    // Reads the store directly too, so looking at the rows does not add to the recorded requests.
    QJsonArray serverRows(const QString& collection) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(account.id, collection); });
        return rows;
    }

    // A product stored here with the server's copy behind it; answers the local id.
    qint64 sentProduct(const QString& name, int quantity) {
        const qint64 id = addProduct(name, quantity);
        const qint64 serverId =
            serverRow(QStringLiteral("products"), {{QStringLiteral("name"), name}}).value(QStringLiteral("id")).toInteger();
        // The server id is what ties the two copies together; without it a bill naming this
        // product could not be sent under an id the server knows.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = ? WHERE id = ?"),
                         {serverId, id});
        return id;
    }

    // A supplier stored here with the server's copy behind it; answers the local id.
    qint64 sentSupplier(const QString& name) {
        const qint64 serverId = serverRow(QStringLiteral("suppliers"),
                                          {{QStringLiteral("firstName"), name}, {QStringLiteral("lastName"), QString()}})
                                    .value(QStringLiteral("id"))
                                    .toInteger();
        // Stored as synced and with its server id, so a bill of this supplier has nothing to wait
        // for.
        return SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                               {{QStringLiteral("firstName"), name},
                                {QStringLiteral("serverId"), serverId},
                                {QStringLiteral("status"), 1},
                                {QStringLiteral("createdOn"), IsoDateTime::now()},
                                {QStringLiteral("isSynced"), 1}});
    }

private slots:
    // Done once, before a provider exists, so that the tests decide what counts as online.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Puts back what a test may have left behind: rows, token, connection, faults and recorded
    // requests.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
        // The limit is set on the class and outlives a test; pushByAnswer() shortens it to 300 ms,
        // which would otherwise hold for the tests after it.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    // The expected references are in list order, newest first, following the ages of 1 to 4
    // minutes given to the four bills.
    void searchAndPaymentFilter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("everything") << "" << "All"
                                    << QStringList{"PUR-00000012", "PUR-00000007", "INV-500", "PUR-00000120"};
        // The search looks inside the reference: "00012" is part of PUR-00000012 and also of
        // PUR-00000120.
        QTest::newRow("digits of a reference") << "00012" << "All" << QStringList{"PUR-00000012", "PUR-00000120"};
        // Matched against the status, "Pending", and not against the reference or the supplier.
        QTest::newRow("a status word, any case") << "pend" << "All" << QStringList{"PUR-00000012", "INV-500"};
        QTest::newRow("a supplier in capitals") << "BILAL" << "All" << QStringList{"PUR-00000007"};
        // The filter compares the whole word with its case, unlike the search, so "paid" does not
        // find "Paid".
        QTest::newRow("payment words are exact") << "" << "paid" << QStringList();
        QTest::newRow("paid") << "" << "Paid" << QStringList{"PUR-00000007"};
        QTest::newRow("no purchase is overdue") << "" << "Overdue" << QStringList();
        // The search alone leaves two bills; the one ending in 120 is "Partial", so the filter
        // drops it.
        QTest::newRow("search and filter together") << "00012" << "Unpaid" << QStringList{"PUR-00000012"};
        QTest::newRow("nothing matches") << "zzz" << "All" << QStringList();
    }

    void searchAndPaymentFilter() {
        QFETCH(QString, search);
        QFETCH(QString, payment);
        QFETCH(QStringList, expected);
        // Offline, the load shows just the four local bills and does not try to send them.
        monitor->setConnected(false);
        storeBill(QStringLiteral("PUR-00000012"), QStringLiteral("Acme Traders"), QStringLiteral("Pending"),
                  QStringLiteral("Unpaid"), 1);
        storeBill(QStringLiteral("PUR-00000007"), QStringLiteral("Bilal & Sons"), QStringLiteral("Received"),
                  QStringLiteral("Paid"), 2);
        storeBill(QStringLiteral("INV-500"), QStringLiteral("Noor Mills"), QStringLiteral("Pending"),
                  QStringLiteral("Unpaid"), 3);
        storeBill(QStringLiteral("PUR-00000120"), QStringLiteral("Zed"), QStringLiteral("Ordered"),
                  QStringLiteral("Partial"), 4);
        PurchaseProvider purchases;
        purchases.init();
        runTask(purchases.loadPurchases());
        purchases.setSearchQuery(search);
        purchases.setPaymentStatusFilter(payment);
        QCOMPARE(referencesOf(purchases.filteredPurchases()), expected);
        // Searching and filtering narrow filteredPurchases() only; the full list stays at four.
        QCOMPARE(purchases.purchases().size(), 4);
        QCOMPARE(purchases.filteredCount(), expected.size());
        // The lines come with the purchases.
        QCOMPARE(purchases.purchases().first().items.size(), 1);
    }

    // Either reason is enough to keep the load from asking the server: no account, or no
    // connection.
    void emptyTableWithoutSyncStaysEmpty_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("online");
        QTest::newRow("signed out") << false << true;
        QTest::newRow("offline") << true << false;
    }

    void emptyTableWithoutSyncStaysEmpty() {
        QFETCH(bool, signedIn);
        QFETCH(bool, online);
        if (signedIn) {
            signIn();
            // Gives the server something to pull, so that a load which wrongly asked for it would
            // be noticed.
            serverRow(QStringLiteral("purchases"), {{QStringLiteral("reference"), QStringLiteral("S-1")}});
        }
        monitor->setConnected(online);
        // Drops whatever the set-up sent, so the check at the end sees only requests made by the
        // load.
        server.clearRequests();
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        QVERIFY(purchases.purchases().isEmpty());
        // Being signed out or offline is a normal state: the list is empty and no error is shown.
        QVERIFY(!purchases.errorMessage());
        QVERIFY(!purchases.isLoading());
        QVERIFY(server.requests().isEmpty());
    }

    void firstLoadTakesTheServersPurchases() {
        signIn();
        const qint64 supplier = sentSupplier(QStringLiteral("Acme"));
        // The supplier has one id here and another on the server; the server's purchases name it
        // by the latter.
        const qint64 supplierServerId = LocalSupplierService::instance().getSupplierById(supplier)->serverId.value();
        const QJsonObject kept = serverRow(
            QStringLiteral("purchases"),
            {{QStringLiteral("reference"), QStringLiteral("S-1")}, {QStringLiteral("supplierId"), supplierServerId},
             {QStringLiteral("supplierName"), QStringLiteral("Acme")}, {QStringLiteral("totalAmount"), 80.5},
             {QStringLiteral("paymentStatus"), QStringLiteral("Overdue")}, {QStringLiteral("status_"), 1},
             {QStringLiteral("createdOn"), IsoDateTime::now()}});
        // A purchase deleted here whose deletion has not reached the server yet.
        const QJsonObject deletedHere = serverRow(
            QStringLiteral("purchases"),
            {{QStringLiteral("reference"), QStringLiteral("S-2")}, {QStringLiteral("supplierId"), 999999}});
        // The queued deletion must keep the pull from bringing the purchase back, so S-2 is
        // missing from the list below.
        LocalPendingDeleteService::instance().add(QStringLiteral("purchase"),
                                                  deletedHere.value(QStringLiteral("id")).toInteger());
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        QCOMPARE(referencesOf(purchases.purchases()), QStringList{QStringLiteral("S-1")});
        const Purchase pulled = purchases.purchases().first();
        QCOMPARE(pulled.serverId, kept.value(QStringLiteral("id")).toInteger());
        QCOMPARE(pulled.isSynced, 1);
        // The server's supplier id has been turned into the local one.
        QCOMPARE(pulled.supplierId, supplier);
        // The payment status is kept as the server sends it, even one the local bills of these
        // tests do not use.
        QCOMPARE(pulled.paymentStatus, QStringLiteral("Overdue"));
        QCOMPARE(pulled.totalAmount, Money::fromDouble(80.5));
        // Pulled purchases arrive without their lines;
        // aPulledBillEditedMovesTheStockByTheDifferenceOnly() builds on that.
        QVERIFY(pulled.items.isEmpty());
        // Nothing goes back: the pulled purchases are synced.
        QVERIFY(purchaseRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/purchases")).isEmpty());
    }

    // Bills pulled from the server land under their supplier: at once when the suppliers are read
    // first, else when the supplier arrives with the suppliers' own pull. A bill whose supplier the
    // server does not know stays without one.
    void pulledBillsLandUnderTheirSupplier_data() {
        QTest::addColumn<bool>("suppliersFirst");
        QTest::newRow("suppliers read before the pull") << true;
        QTest::newRow("suppliers pulled afterwards") << false;
    }

    void pulledBillsLandUnderTheirSupplier() {
        QFETCH(bool, suppliersFirst);
        signIn();
        const qint64 supplierServerId =
            serverRow(QStringLiteral("suppliers"), {{QStringLiteral("firstName"), QStringLiteral("Noor")},
                                                    {QStringLiteral("lastName"), QStringLiteral("Mills")},
                                                    {QStringLiteral("status"), 1},
                                                    {QStringLiteral("createdOn"), IsoDateTime::now()}})
                .value(QStringLiteral("id"))
                .toInteger();
        // The names are left empty, so "Noor Mills" can reach a bill only through the supplier it
        // is linked to. The id of S-3 belongs to no supplier on the server.
        for (const auto& [reference, supplierId] :
             QList<std::pair<QString, qint64>>{{QStringLiteral("S-1"), supplierServerId},
                                               {QStringLiteral("S-2"), supplierServerId},
                                               {QStringLiteral("S-3"), 999999}}) {
            serverRow(QStringLiteral("purchases"), {{QStringLiteral("reference"), reference},
                                                    {QStringLiteral("supplierId"), supplierId},
                                                    {QStringLiteral("supplierName"), QString()},
                                                    {QStringLiteral("totalAmount"), 40.0},
                                                    {QStringLiteral("dueAmount"), 40.0},
                                                    {QStringLiteral("status_"), 1},
                                                    {QStringLiteral("createdOn"), IsoDateTime::now()}});
        }
        // Declared before the purchases, so it is destroyed after them; the lambda below holds a
        // reference to it.
        SupplierProvider suppliers;
        PurchaseProvider purchases;
        if (suppliersFirst) {
            // With this hook the load of the purchases reads the suppliers first, and the bills
            // can be linked as they are stored.
            purchases.setSupplierLoad([&suppliers] { return suppliers.loadSuppliers(); });
        }
        runTask(purchases.loadPurchases());
        QCOMPARE(purchases.purchases().size(), 3);
        if (!suppliersFirst) {
            // Without the hook, pulling purchases brings no suppliers along. The bills are linked
            // afterwards, by the pull of the suppliers on the next line.
            QVERIFY(LocalSupplierService::instance().getAllSuppliers().isEmpty());
            runTask(suppliers.loadSuppliers());
        }
        const QList<Supplier> stored = LocalSupplierService::instance().getAllSuppliers();
        QCOMPARE(stored.size(), 1);
        const qint64 noorMills = *stored.first().id;
        QStringList underNoorMills;
        for (const Purchase& bill : purchaseRows().getPurchasesOfSupplier(noorMills)) {
            underNoorMills << bill.reference;
            QCOMPARE(bill.supplierName, QStringLiteral("Noor Mills"));
            // Linking a bill to its supplier is not an edit: it must stay synced, or it would be
            // sent back to the server.
            QCOMPARE(bill.isSynced, 1);
        }
        // The bills were created at nearly the same moment, so they are sorted here instead of
        // relying on the order of the answer.
        underNoorMills.sort();
        QCOMPARE(underNoorMills, (QStringList{QStringLiteral("S-1"), QStringLiteral("S-2")}));
        // Supplier id 0 stands for no supplier.
        QVERIFY(purchaseRows().getPurchasesOfSupplier(0).size() == 1);
        const Purchase unknown = purchaseRows().getPurchasesOfSupplier(0).first();
        QCOMPARE(unknown.reference, QStringLiteral("S-3"));
        // The server's id stays on the bill although no local supplier matches it, and the missing
        // name is shown as "Unknown supplier".
        QCOMPARE(unknown.supplierServerId, std::optional<qint64>(999999));
        QCOMPARE(Purchase::supplierShown(unknown.supplierName), QStringLiteral("Unknown supplier"));
        QCOMPARE(purchaseRows().countUnsyncedPurchases(), 0);
    }

    // A pulled bill (no lines here; its goods in the server's product counts) edited twice: the first
    // edit stores its lines without moving the stock, the second moves it by the difference; both are
    // sent as updates under the server's ids.
    void aPulledBillEditedMovesTheStockByTheDifferenceOnly() {
        signIn();
        const qint64 supplier = sentSupplier(QStringLiteral("Acme"));
        const qint64 supplierServerId =
            LocalSupplierService::instance().getSupplierById(supplier)->serverId.value();
        const qint64 productServerId =
            serverRow(QStringLiteral("products"), {{QStringLiteral("name"), QStringLiteral("Tea")}})
                .value(QStringLiteral("id"))
                .toInteger();
        // The 10 units already include the goods of the pulled bill; this is the count the first
        // edit must leave alone.
        const qint64 tea = addProduct(QStringLiteral("Tea"), 10);
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE products SET serverId = ? WHERE id = ?"),
                         {productServerId, tea});
        const qint64 billServerId =
            serverRow(QStringLiteral("purchases"), {{QStringLiteral("reference"), QStringLiteral("S-1")},
                                                    {QStringLiteral("supplierId"), supplierServerId},
                                                    {QStringLiteral("supplierName"), QStringLiteral("Acme")},
                                                    {QStringLiteral("totalAmount"), 50.0},
                                                    {QStringLiteral("dueAmount"), 50.0},
                                                    {QStringLiteral("status_"), 1},
                                                    {QStringLiteral("createdOn"), IsoDateTime::now()}})
                .value(QStringLiteral("id"))
                .toInteger();
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        QCOMPARE(purchases.purchases().size(), 1);
        Product product;
        product.id = tea;
        product.name = QStringLiteral("Tea");

        // Makes one edit the way a form would: open the bill, change the line, save, refresh the
        // list, push. It returns nothing because QCOMPARE and QVERIFY leave with a bare return
        // when they fail.
        const auto edit = [&](const QString& quantity) {
            // Taken from the list of the provider, so the second edit sees the lines of the first
            // only if refreshPurchase() put them there.
            const Purchase shown = purchases.purchases().first();
            PurchaseEntry entry(shown);
            // The pulled bill has no lines on the first edit, so one is added; on the second the
            // stored line is there and gets a new quantity.
            if (shown.items.isEmpty()) {
                QCOMPARE(entry.addLine(product, quantity, QStringLiteral("5")),
                         PurchaseEntry::LineOutcome::added);
            } else {
                QVERIFY(entry.setLineQuantity(0, quantity));
            }
            PurchaseEntry::Form form;
            form.supplier = QStringLiteral("Acme");
            form.date = QStringLiteral("03/05/2024");
            form.reference = shown.reference;
            // Read again for each edit, so that the typed "Acme" finds the supplier already stored
            // and does not create another.
            QList<Supplier> known = LocalSupplierService::instance().getAllSuppliers();
            const qint64 id = entry.save(form, known);
            // The list is brought up to date before the push, from the row that save() has just
            // written.
            purchases.refreshPurchase(id);
            runTask(purchases.syncUnsyncedPurchases());
        };
        edit(QStringLiteral("10"));
        // The bill now has 10 units where it had no lines, but they were in the stock already: the
        // count stays at 10 and no movement is written.
        QCOMPARE(quantityOf(tea), 10);
        QCOMPARE(
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM stock_movements")),
            0);
        edit(QStringLiteral("12"));
        // From here the old lines are known, so only the difference counts: 12 − 10 = 2, and 10 +
        // 2 = 12.
        QCOMPARE(quantityOf(tea), 12);

        QCOMPARE(purchaseRows().countUnsyncedPurchases(), 0);
        // Neither save stored a second "Acme".
        QCOMPARE(LocalSupplierService::instance().getAllSuppliers().size(), 1);
        const QList<DevRecordedRequest> updates =
            purchaseRequestsTo(server.requests(), QStringLiteral("PUT"), QStringLiteral("/purchases/"));
        // The bill came with a server id, so each edit goes out as an update of that row.
        QCOMPARE(updates.size(), 2);
        QCOMPARE(updates.last().path, QStringLiteral("/purchases/%1").arg(billServerId));
        const QJsonObject body = QJsonDocument::fromJson(updates.last().body).object();
        // Supplier and product are named by server id, and the line carries the full 12 units, not
        // the 2 by which the stock moved.
        QCOMPARE(body.value(QStringLiteral("supplierId")).toInteger(), supplierServerId);
        const QJsonObject line = body.value(QStringLiteral("items")).toArray().first().toObject();
        QCOMPARE(line.value(QStringLiteral("productId")).toInteger(), productServerId);
        QCOMPARE(line.value(QStringLiteral("quantity")).toInt(), 12);
    }

    void aFailedPullStoresNothing() {
        signIn();
        // The server answers the list request with an error, as fault(500) stands for status 500.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/purchases"), fault(500));
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        // The message joins what the provider was doing with the cause given by the request below
        // it.
        QCOMPARE(purchases.errorMessage(),
                 std::optional<QString>(QStringLiteral("Failed to load purchases: Failed to fetch purchases")));
        QVERIFY(purchaseRows().getAllPurchases().isEmpty());
        // The loading flag has to be dropped on the failing path as well.
        QVERIFY(!purchases.isLoading());
    }

    void pushByAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late"); // answered only after the client gave up
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("withServerId");
        // Status 0 without a late answer means that no fault is set and the server answers for
        // itself.
        QTest::newRow("200 with an id") << 0 << QByteArray() << false << true << true;
        // A success without an id leaves the bill unsynced: there would be nothing to address
        // later updates or deletions to.
        QTest::newRow("200 without an id")
            << 200 << QByteArray(R"({"success":true})") << false << false << false;
        // An id counts only as a number; the text "41" is treated like a missing one.
        QTest::newRow("id as text") << 200 << QByteArray(R"({"id":"41"})") << false << false << false;
        QTest::newRow("422") << 422 << QByteArray() << false << false << false;
        QTest::newRow("time-out") << 0 << QByteArray() << true << false << false;
    }

    void pushByAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(bool, synced);
        QFETCH(bool, withServerId);
        signIn();
        // The supplier is already known to the server, so the answer to the purchase alone decides
        // the outcome.
        const qint64 id = storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                                    QStringLiteral("Unpaid"), 0, sentSupplier(QStringLiteral("Acme")));
        HeldAnswer lateAnswer;
        if (late) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/purchases"),
                                lateAnswer.on(fault(status, body)));
            // Makes the client give up after 300 ms instead of the default limit, so the time-out
            // row does not hold up the run.
            ApiClient::setTimeLimit(300ms);
        } else if (status != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/purchases"), fault(status, body));
        }
        PurchaseProvider purchases;
        const SyncReport report = runTask(purchases.syncUnsyncedPurchases());
        const Purchase stored = purchaseRows().getPurchaseById(id).value();
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        QCOMPARE(stored.serverId.has_value(), withServerId);
        // The report stays online after a refusal or a time-out: the connection was there, and the
        // failure shows in the pending count.
        QVERIFY(report.online);
        QCOMPARE(report.pending, synced ? 0 : 1);
        // A report with a row still pending is not complete.
        QCOMPARE(report.complete(), synced);
    }

    // A bill an earlier build's import stored without a reference (NULL), never sent or already refused
    // by the server for it: before it goes it is given the reference the purchase form would offer,
    // stored first, and the server takes it; the refusal it was named by goes.
    void aBillWithoutAReferenceGetsOneBeforeItGoes_data() {
        QTest::addColumn<bool>("refusedBefore");
        QTest::newRow("never sent") << false;
        QTest::newRow("refused for it before") << true;
    }

    void aBillWithoutAReferenceGetsOneBeforeItGoes() {
        QFETCH(bool, refusedBefore);
        signIn();
        const qint64 supplier = sentSupplier(QStringLiteral("Acme"));
        // Takes the reference ending in 7, so the next one the form would offer ends in 8.
        const qint64 sent = storeBill(QStringLiteral("PUR-00000007"), QStringLiteral("Acme"), QStringLiteral("Received"),
                                      QStringLiteral("Unpaid"), 2, supplier);
        // Marked as sent by SQL only. The server never gets this bill, which is why one row is
        // expected there at the end.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE purchases SET isSynced = 1, serverId = 900 WHERE id = ?"),
                         {sent});
        const qint64 id = storeBill(QString(), QStringLiteral("Acme"), QStringLiteral("Received"), QStringLiteral("Unpaid"),
                                    1, supplier);
        // A null QString is stored as SQL NULL. That differs from saving an entry with an empty
        // reference, which stores the text "null".
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM purchases WHERE reference IS NULL")), 1);
        if (refusedBefore) {
            const QString createdOn = purchaseRows().getPurchaseById(id)->createdOn;
            // Builds the state left by an earlier refusal: a key for the row, then the refusal
            // noted for that row, after which RefusedRows lists it.
            IdempotencyKey::renew(QStringLiteral("purchases"), id, createdOn);
            IdempotencyKey::noteRefusal(QStringLiteral("purchases"), id, QStringLiteral("The reference is required (422)"));
            QCOMPARE(RefusedRows::on(DatabaseService::db()).size(), 1);
        }
        PurchaseProvider purchases;
        QVERIFY(runTask(purchases.syncUnsyncedPurchases()).complete());
        const Purchase stored = purchaseRows().getPurchaseById(id).value();
        // One above the highest reference in use, PUR-00000007.
        QCOMPARE(stored.reference, QStringLiteral("PUR-00000008"));
        QCOMPARE(stored.isSynced, 1);
        const QJsonArray onServer = serverRows(QStringLiteral("purchases"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("reference")).toString(), QStringLiteral("PUR-00000008"));
        // Once the bill is accepted the noted refusal must be gone, or it would still be listed as
        // refused.
        QVERIFY(RefusedRows::on(DatabaseService::db()).isEmpty());
    }

    // A bill without a reference that cannot go yet (its supplier has not reached the server) is given
    // its reference all the same, and the list shows the reference stored.
    void aBillGivenAReferenceThatWaitsShowsIt() {
        signIn();
        // The supplier is unsent and has no server id. No supplier push is set on the provider
        // below, so nothing sends it and the bill has to wait.
        const qint64 supplier = SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                                                {{QStringLiteral("firstName"), QStringLiteral("Acme")},
                                                 {QStringLiteral("status"), 1},
                                                 {QStringLiteral("createdOn"), IsoDateTime::now()},
                                                 {QStringLiteral("isSynced"), 0}});
        const qint64 id = storeBill(QString(), QStringLiteral("Acme"), QStringLiteral("Received"),
                                    QStringLiteral("Unpaid"), 1, supplier);
        PurchaseProvider purchases;
        // Loads the list only. loadPurchases() would push as well and give the bill its reference
        // before the empty one can be seen.
        QVERIFY(runTask(purchases.syncedRows().load()));
        QCOMPARE(referencesOf(purchases.purchases()), QStringList{QString()});
        runTask(purchases.syncUnsyncedPurchases());
        QCOMPARE(purchaseRows().getPurchaseById(id)->isSynced, 0);
        QCOMPARE(purchaseRows().getPurchaseById(id)->reference, QStringLiteral("PUR-00000001"));
        // The bill was not sent, so the list cannot learn the reference from an answer; it has to
        // be updated from the stored row.
        QCOMPARE(referencesOf(purchases.purchases()), QStringList{QStringLiteral("PUR-00000001")});
    }

    void offlinePushReportsThePendingRows() {
        signIn();
        storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                  QStringLiteral("Unpaid"), 0);
        monitor->setConnected(false);
        server.clearRequests();
        PurchaseProvider purchases;
        // The pending bill is counted from the local table, without a request to the server.
        const SyncReport report = runTask(purchases.syncUnsyncedPurchases());
        QVERIFY(!report.online);
        QCOMPARE(report.pending, 1);
        QVERIFY(server.requests().isEmpty());
    }

    // A bill with a supplier typed in for it and two lines, one of a product the server knows and one
    // of a product deleted here since: the supplier goes first, and the server gets one purchase under
    // the server's ids (none for the deleted product).
    void aNewSuppliersBillReachesTheServerUnderServerIds() {
        signIn();
        const qint64 knownProduct = sentProduct(QStringLiteral("Tea"), 0);
        // Stored here without a copy on the server, and deleted further down once the bill names
        // it.
        const qint64 goneProduct = addProduct(QStringLiteral("Soap"), 0);
        const qint64 productServerId = serverIdOfProduct(knownProduct);
        // The whole name is in firstName, and the supplier has no server id until it is pushed.
        Supplier typed;
        typed.firstName = QStringLiteral("Noor Mills");
        const qint64 supplier = LocalSupplierService::instance().addSupplier(typed);
        Purchase purchase;
        purchase.supplierId = supplier;
        purchase.supplierName = QStringLiteral("Noor Mills");
        purchase.reference = QStringLiteral("PUR-00000001");
        for (const qint64 product : {knownProduct, goneProduct}) {
            PurchaseItem item;
            item.productId = product;
            item.productName = QStringLiteral("Product");
            item.quantity = 2;
            item.purchasePrice = Money::fromWhole(3);
            item.unitCost = Money::fromWhole(3);
            item.totalCost = Money::fromWhole(6);
            purchase.items << item;
        }
        // Two lines of 2 × 3 = 6 each make 12, all of it due.
        purchase.subtotal = purchase.totalAmount = purchase.dueAmount = Money::fromWhole(12);
        const qint64 id = purchaseRows().addPurchaseWithItems(purchase);
        // Deleted after the bill is stored, so its line is left naming a product that has no row
        // any more.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products WHERE id = ?"), {goneProduct});

        SupplierProvider suppliers;
        PurchaseProvider purchases;
        // The push of the purchases runs this first; the supplier thereby gets the server id that
        // the bill has to carry.
        purchases.setSupplierPush([&suppliers] { return suppliers.syncUnsyncedSuppliers(); });
        QVERIFY(runTask(purchases.syncUnsyncedPurchases()).complete());

        const QJsonArray onServer = serverRows(QStringLiteral("purchases"));
        QCOMPARE(onServer.size(), 1);
        const qint64 supplierServerId = LocalSupplierService::instance().getSupplierById(supplier)->serverId.value();
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("supplierId")).toInteger(), supplierServerId);
        QJsonArray lines;
        for (const QJsonValue& row : serverRows(QStringLiteral("purchase_items"))) {
            lines << row;
        }
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("productId")).toInteger(), productServerId);
        // The line is sent with no product. The local id would be wrong on the server, where the
        // same number can belong to another product.
        QVERIFY(lines.at(1).toObject().value(QStringLiteral("productId")).isNull());
        // The id from the server's answer is stored on the local bill.
        QCOMPARE(purchaseRows().getPurchaseById(id)->serverId,
                 onServer.first().toObject().value(QStringLiteral("id")).toInteger());
    }

    void aBillWaitsWhileWhatItNamesCannotBeSent_data() {
        // The value is both the path made to fail and the choice of which part of the bill is
        // still unsent.
        QTest::addColumn<QString>("refused"); // the family whose create the server fails
        QTest::newRow("its supplier") << QStringLiteral("/suppliers");
        QTest::newRow("its line's product") << QStringLiteral("/products");
    }

    // A saved bill whose new supplier or new product the server failed to take is held, unsent, with
    // nothing on the server naming what it lacks; the next push of the bills sends what it waits for
    // first, then the bill under their server ids.
    void aBillWaitsWhileWhatItNamesCannotBeSent() {
        QFETCH(QString, refused);
        signIn();
        const bool productRefused = refused == QLatin1String("/products");
        Supplier typed;
        typed.firstName = QStringLiteral("Noor Mills");
        // In the product row the supplier is already on the server, so the product is the one
        // thing that holds the bill back.
        const qint64 supplier =
            productRefused ? sentSupplier(typed.firstName) : LocalSupplierService::instance().addSupplier(typed);
        const qint64 product = addProduct(QStringLiteral("Tea"), 0);
        // Marked unsynced by hand, so that pushing the products has this one to send in both rows.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"),
                         {product});
        const qint64 id = storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Noor Mills"),
                                    QStringLiteral("Pending"), QStringLiteral("Unpaid"), 0, supplier);
        // storeBill() names product 1; this points the line at the product made above. No WHERE is
        // needed, as the table holds a single line.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE purchase_items SET productId = ?"), {product});
        // Only creating the chosen kind of row fails; the other requests are answered as usual.
        server.faults().set(QStringLiteral("POST"), refused, fault(500));
        SupplierProvider suppliers;
        ProductProvider products(nullptr);
        PurchaseProvider purchases;
        // The two hooks let the purchases push what their bills depend on before the bills
        // themselves.
        purchases.setSupplierPush([&suppliers] { return suppliers.syncUnsyncedSuppliers(); });
        purchases.setStockPushes({[&products] { return products.syncUnsyncedProducts(); }, {}});
        // Starts the push in the background and gives no task to wait for, hence the polling
        // below.
        purchases.purchaseSaved(id);
        // This wait has to come first: before the push has begun nothing is busy, and the idle
        // checks after it would pass too early.
        QTRY_VERIFY(!purchaseRequestsTo(server.requests(), QStringLiteral("POST"), refused).isEmpty());
        QTRY_VERIFY(!purchases.syncedRows().isPushing() && !products.isPushing());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        // The bill itself was not tried, so the server holds no purchase with a missing supplier
        // or product.
        QVERIFY(purchaseRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/purchases")).isEmpty());
        QCOMPARE(purchaseRows().getPurchaseById(id)->isSynced, 0);
        // A second push while the fault still holds counts the bill as pending and does not drop
        // it.
        QCOMPARE(runTask(purchases.syncUnsyncedPurchases()).pending, 1);

        server.faults().clear();
        // One push is enough: it sends the missing supplier or product and then the bill, now
        // under the new server id.
        QVERIFY(runTask(purchases.syncUnsyncedPurchases()).complete());
        const QJsonArray onServer = serverRows(QStringLiteral("purchases"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("supplierId")).toInteger(),
                 LocalSupplierService::instance().getSupplierById(supplier)->serverId.value());
        const QJsonArray lines = serverRows(QStringLiteral("purchase_items"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().toObject().value(QStringLiteral("productId")).toInteger(),
                 serverIdOfProduct(product));
        QCOMPARE(purchaseRows().getPurchaseById(id)->isSynced, 1);
    }

    void twoPushesAtOnceSendEachRowOnce() {
        signIn();
        const qint64 supplier = sentSupplier(QStringLiteral("Acme"));
        for (int n = 1; n <= 3; ++n) {
            storeBill(Purchase::referenceFor(n), QStringLiteral("Acme"), QStringLiteral("Pending"),
                      QStringLiteral("Unpaid"), n, supplier);
        }
        // Slows the creating requests without replacing their answers, so the pushes started below
        // overlap.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/purchases"), fault(0, {}, 100));
        server.clearRequests();
        PurchaseProvider purchases;
        // The screen's Sync and a load (which pushes too) at the same time.
        QCoro::Task<SyncReport> first = purchases.syncUnsyncedPurchases();
        // A QCoro task starts at the call and runs to its first wait, so the first push and this
        // load are under way before the third call; both go on while runTask() runs the event
        // loop.
        QCoro::Task<void> load = purchases.loadPurchases();
        const SyncReport second = runTask(purchases.syncUnsyncedPurchases());
        runTask(std::move(load));
        QVERIFY(runTask(std::move(first)).complete());
        QVERIFY(second.complete());
        // Three requests for three bills, although three pushes were asked for: a row on its way
        // is not sent by another push.
        QCOMPARE(purchaseRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/purchases")).size(), 3);
        QCOMPARE(serverRows(QStringLiteral("purchases")).size(), 3);
        QVERIFY(purchaseRows().getUnsyncedPurchases().isEmpty());
    }

    // Edited while its create travelled: it keeps the server's id but stays unsynced, and the next push
    // sends the edit as an update.
    // A bill edited while its create is on its way: the create's answer is followed by an update with
    // the edit, and the bill counts as synced only then.
    void aBillEditedInFlightIsUpdatedAfterItsCreate() {
        signIn();
        const qint64 id = storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                                    QStringLiteral("Unpaid"), 0, sentSupplier(QStringLiteral("Acme")));
        // The answer to the create is slowed so that the edit below falls between the request and
        // its answer.
        DevFault slow = fault(0, {}, 200);
        // The fault applies to one request only.
        slow.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/purchases"), slow);
        PurchaseProvider purchases;
        // The push is started but not waited for; its answer cannot be handled before the event
        // loop runs again further down.
        QCoro::Task<SyncReport> push = purchases.syncUnsyncedPurchases();
        Purchase edited = purchaseRows().getPurchaseById(id).value();
        edited.status = QStringLiteral("Received");
        // The row changes after its content was sent, so the answer to the create must not mark
        // this newer state as synced.
        purchaseRows().updatePurchase(edited);
        // The same push goes on to send the edit, so it reports complete with nothing left over.
        QVERIFY(runTask(std::move(push)).complete());
        const Purchase stored = purchaseRows().getPurchaseById(id).value();
        QCOMPARE(stored.isSynced, 1);
        QVERIFY(stored.serverId.has_value());
        // One create and one update: the edit must not lead to a second purchase on the server.
        QCOMPARE(purchaseRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/purchases")).size(), 1);
        QCOMPARE(purchaseRequestsTo(server.requests(), QStringLiteral("PUT"), QStringLiteral("/purchases/")).size(), 1);
        QCOMPARE(serverRows(QStringLiteral("purchases")).size(), 1);
        QCOMPARE(serverRows(QStringLiteral("purchases")).first().toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Received"));
    }

    void deleteQueuesOnlyWhatTheServerKnows_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("online");
        // How many deletions are still queued at the end, not how many were ever queued.
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("serverRowsLeft");
        // The server has no copy, so there is nothing to tell it.
        QTest::newRow("never sent") << false << true << 0 << 0;
        // The deletion waits in the queue, and the server keeps its row meanwhile.
        QTest::newRow("sent, offline") << true << false << 1 << 1;
        // The deletion goes out at once, so the queue is empty again and the row is gone from the
        // server.
        QTest::newRow("sent, online") << true << true << 0 << 0;
    }

    void deleteQueuesOnlyWhatTheServerKnows() {
        QFETCH(bool, sent);
        QFETCH(bool, online);
        QFETCH(int, queued);
        QFETCH(int, serverRowsLeft);
        signIn();
        // The first product after a reset gets id 1, the product that storeBill() names, so the
        // bill raises its stock to 10.
        const qint64 tea = sentProduct(QStringLiteral("Tea"), 0);
        const qint64 id = storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                                    QStringLiteral("Unpaid"), 0, sentSupplier(QStringLiteral("Acme")));
        PurchaseProvider purchases;
        // The list is loaded offline because loading also pushes; online, the "never sent" bill
        // would reach the server here.
        monitor->setConnected(false);
        runTask(purchases.loadPurchases());
        if (sent) {
            monitor->setConnected(true);
            QVERIFY(runTask(purchases.syncUnsyncedPurchases()).complete());
        }
        // Set only now, after the bill was sent where the row asks for it, so that it governs the
        // deletion alone.
        monitor->setConnected(online);
        // Succeeds in all three rows: the local bill goes at once, whether or not the server can
        // be told.
        QVERIFY(runTask(purchases.deletePurchase(id)));
        QVERIFY(purchases.purchases().isEmpty());
        QVERIFY(!purchaseRows().getPurchaseById(id));
        const QList<PendingDelete> pending = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(pending.size(), queued);
        if (queued > 0) {
            QCOMPARE(pending.first().entity, QStringLiteral("purchase"));
        }
        QCOMPARE(serverRows(QStringLiteral("purchases")).size(), serverRowsLeft);
        // The stock the bill raised stays.
        QCOMPARE(quantityOf(tea), 10);
    }

    void aSavedBillIsPatchedIntoTheList() {
        monitor->setConnected(false);
        storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                  QStringLiteral("Unpaid"), 5);
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        // A search is active while the bills change, so the filtered list has to be kept up to
        // date along with the full one.
        purchases.setSearchQuery(QStringLiteral("pur-"));
        // Both spies are made after the load, so its signals are not counted.
        QSignalSpy changed(&purchases, &PurchaseProvider::changed);
        QSignalSpy readAgain(&purchases.syncedRows(), &SyncedListBase::rowsReplaced);
        const qint64 added = storeBill(QStringLiteral("PUR-00000002"), QStringLiteral("Bilal"),
                                       QStringLiteral("Pending"), QStringLiteral("Unpaid"), 0);
        purchases.refreshPurchase(added);
        // The new bill goes in at its place by time, on top, and is matched against the running
        // search.
        QCOMPARE(referencesOf(purchases.filteredPurchases()), (QStringList{"PUR-00000002", "PUR-00000001"}));
        Purchase edited = purchaseRows().getPurchaseById(added).value();
        // With this reference the bill no longer contains "pur-", so it must leave the filtered
        // list but stay in the full one.
        edited.reference = QStringLiteral("INV-2");
        purchaseRows().updatePurchase(edited);
        purchases.refreshPurchase(added);
        QCOMPARE(referencesOf(purchases.purchases()), (QStringList{"INV-2", "PUR-00000001"}));
        QCOMPARE(referencesOf(purchases.filteredPurchases()), QStringList{"PUR-00000001"});
        QVERIFY(changed.size() >= 2);
        // The list was changed row by row: the signal for a list replaced as a whole never came.
        QCOMPARE(readAgain.size(), 0);
    }

    // The list as the reader's thread reads it: newest first (bills of the same moment in the order
    // stored), each with its own lines, searchable at once.
    void theListIsReadNewestFirstWithItsLines() {
        monitor->setConnected(false);
        const qint64 older = storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"),
                                       QStringLiteral("Pending"), QStringLiteral("Unpaid"), 9);
        const qint64 first = storeBill(QStringLiteral("PUR-00000002"), QStringLiteral("Bilal"),
                                       QStringLiteral("Received"), QStringLiteral("Paid"), 1);
        const qint64 second = storeBill(QStringLiteral("PUR-00000003"), QStringLiteral("Chand"),
                                        QStringLiteral("Received"), QStringLiteral("Unpaid"), 1);
        // Each storeBill() call reads the clock, so two bills "one minute old" still differ
        // slightly. Copying the time makes a true tie, which is settled by the order of storing.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE purchases SET createdOn = (SELECT createdOn "
                                        "FROM purchases WHERE id = ?) WHERE id = ?"),
                         {first, second});
        Purchase twoLines = purchaseRows().getPurchaseById(older).value();
        // Gives the oldest bill a second line that differs in quantity, so that lines given to the
        // wrong bill or in the wrong order would show.
        twoLines.items.append(twoLines.items.first());
        twoLines.items.last().quantity = 3;
        purchaseRows().updatePurchaseWithItems(twoLines);
        PurchaseProvider purchases;
        runTask(purchases.loadPurchases());
        // The two bills of the same moment come in the order stored, 2 before 3, and the oldest
        // comes last.
        QCOMPARE(referencesOf(purchases.purchases()),
                 (QStringList{"PUR-00000002", "PUR-00000003", "PUR-00000001"}));
        // The list of the provider and the one of the service must agree on the order, ties
        // included.
        QCOMPARE(referencesOf(purchases.purchases()), referencesOf(purchaseRows().getAllPurchases()));
        QCOMPARE(purchases.purchases().at(0).items.size(), 1);
        QCOMPARE(purchases.purchases().at(2).items.size(), 2);
        QCOMPARE(purchases.purchases().at(2).items.last().quantity, 3);
        // No further load is needed before searching; the rows as read can be matched already.
        purchases.setSearchQuery(QStringLiteral("chand"));
        QCOMPARE(referencesOf(purchases.filteredPurchases()), QStringList{"PUR-00000003"});
    }

    // A bill saved after the load's read and before its list is put in place is read again then.
    void aBillSavedWhileTheListLoadsIsReadAgain() {
        monitor->setConnected(false);
        storeBill(QStringLiteral("PUR-00000001"), QStringLiteral("Acme"), QStringLiteral("Pending"),
                  QStringLiteral("Unpaid"), 5);
        PurchaseProvider purchases;
        // The task is kept in an optional outside the block, so it can be started while the reader
        // is held and still be there after the release.
        std::optional<QCoro::Task<void>> load;
        {
            HeldReader held;
            load.emplace(purchases.loadPurchases());
        }
        // Lets the read finish before the second bill is stored. Otherwise the read could already
        // include that bill, and the test would pass without a second read.
        waitForTheReader();
        const qint64 saved = storeBill(QStringLiteral("PUR-00000002"), QStringLiteral("Bilal"),
                                       QStringLiteral("Pending"), QStringLiteral("Unpaid"), 0);
        // The load has not put its list in place yet, and that list knows only the first bill; the
        // refresh must survive it.
        purchases.refreshPurchase(saved);
        // Only now does the load finish; the expected list shows that its older result did not
        // push out the new bill.
        runTask(std::move(*load));
        QCOMPARE(referencesOf(purchases.purchases()), (QStringList{"PUR-00000002", "PUR-00000001"}));
        // The bill read again has to be searchable too, not just listed.
        purchases.setSearchQuery(QStringLiteral("bilal"));
        QCOMPARE(purchases.filteredCount(), 1);
    }
};

// Gives these tests a program of their own with a core application and no GUI; the event loop it
// provides is what the tasks and the server need.
QTEST_GUILESS_MAIN(PurchaseProviderTest)
#include "purchase_provider_test.moc"
