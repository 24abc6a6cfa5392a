#include "core/network/api_client.h"
#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "providers/app_providers.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_step.h"
#include "support/holder_server_case.h"
#include "support/purchase_bills.h"
#include "support/stock_rows.h"

#include <QtTest>

namespace {
// A keychain whose reads are answered only once the test lets them go, as one behind a session bus
// may take seconds; what it holds lives in memory.
class HeldReadSecureStore : public SecureStore {
public:
    explicit HeldReadSecureStore(HeldStep* gate) : _gate(gate) {}

    QCoro::Task<std::optional<QString>> read(QString key) override {
        std::optional<QString> found = co_await _held.read(key);
        co_await _gate->run();
        co_return found;
    }
    QCoro::Task<void> write(QString key, QString value) override { return _held.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return _held.remove(key); }

private:
    HeldStep* _gate;
    MemorySecureStore _held;
};
} // namespace

// Stock movements whose product was deleted here before they reached the account server: a movement
// of a product the server has goes under the product's server id before the product's deletion, and
// one of a product the server never had is given up with it. Either way nothing waits afterwards.
class StockMovementPushTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    StockMovementPushTest()
        : HolderServerCase(QStringLiteral("movements")) {}

private:
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    // Flour with 3 in stock, stored through its holder (and sent, when the server takes products).
    static qint64 storeFlour(AppProviders& providers) {
        Product flour;
        flour.name = QStringLiteral("Flour");
        flour.sku = QStringLiteral("FLOUR-1");
        flour.category = QStringLiteral("Grocery");
        flour.purchasePrice = Money::fromWhole(80);
        flour.salePrice = Money::fromWhole(100);
        flour.quantity = 3;
        flour.status = 1;
        if (!runTask(providers.product().addProduct(flour))) {
            qFatal("the product was not stored");
        }
        return *providers.product().productWithSku(flour.sku)->id;
    }

    static qint64 count(const char* sql) {
        return SqlRows::scalar(DatabaseService::db(), QString::fromLatin1(sql));
    }

    // Every push started by the writes, and every request, has ended.
    static void waitForPushes(AppProviders& providers) {
        QTRY_VERIFY(!providers.product().syncedRows().isPushing());
        QTRY_VERIFY(!providers.product().stockMovementRows().isPushing());
        QTRY_VERIFY(!providers.purchase().syncedRows().isPushing());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
    }

    // Where the first request of this method to a path ending so stands among those recorded; -1
    // when there is none.
    int firstRequestTo(const QString& method, const QString& path) const {
        const QList<DevRecordedRequest> requests = server.requests();
        for (int at = 0; at < requests.size(); ++at) {
            if (requests.at(at).method == method && requests.at(at).path.endsWith(path)) {
                return at;
            }
        }
        return -1;
    }

    static DevFault unavailable() {
        DevFault fault;
        fault.status = 503;
        return fault;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        startCase();
        monitor->setConnected(true);
        LocalPurchaseService::instance().init();
        LocalSupplierLedgerService::instance().init();
    }

    void cleanup() { endCase(); }

    void aDeletedProductsMovementsEndWithNothingWaiting_data() {
        QTest::addColumn<QString>("serverAfter"); // what the server does after the product was deleted here
        QTest::addColumn<int>("keptMovements");   // the movements the server holds at the end
        QTest::newRow("back at the next run") << "back" << 2;
        QTest::newRow("unavailable through one more run") << "one more 503" << 2;
        QTest::newRow("the product deleted there meanwhile") << "deleted there" << 1;
    }

    // The server has Flour and its bill's movement; the return's movement is answered 503, then Flour
    // is deleted here. Its deletion waits in the queue; the next run sends the movement under Flour's
    // server id, then the deletion, and the count comes back to 0. While the movements still fail, the
    // deletion does not go either. A product the server lost meanwhile takes no movement: it is given
    // up, and nothing waits.
    void aDeletedProductsMovementsEndWithNothingWaiting() {
        QFETCH(QString, serverAfter);
        QFETCH(int, keptMovements);
        signIn();
        AppProviders providers(nullptr);
        const qint64 flour = storeFlour(providers);
        const std::optional<qint64> serverId =
            LocalProductService::instance().getProductById(flour)->serverId;
        QVERIFY(serverId.has_value());
        const qint64 bill = test_support::enterPurchase(
            QStringLiteral("Noor Mills"), *LocalProductService::instance().getProductById(flour), 4,
            QStringLiteral("PUR-00000001"));
        providers.purchase().purchaseSaved(bill);
        QTRY_COMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 0);
        waitForPushes(providers);

        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), unavailable());
        SupplierReturnItem line;
        line.productId = flour;
        line.productName = QStringLiteral("Flour");
        line.quantity = 2;
        line.unitCost = Money::fromWhole(80);
        SupplierReturn back;
        back.supplierId = LocalPurchaseService::instance().getPurchaseById(bill)->supplierId;
        back.reference = QStringLiteral("SR-000001");
        back.settlement = ReturnSettlement::refund;
        back.totalAmount = Money::fromWhole(160);
        back.items = {line};
        QVERIFY(runTask(providers.supplierLedger().addReturn(back)));
        waitForPushes(providers);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 1);

        server.clearRequests();
        QVERIFY(runTask(providers.product().deleteProduct(flour)));
        QVERIFY(!LocalProductService::instance().getProductById(flour));
        // The deletion waits for the movement: nothing went yet.
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes WHERE entity = 'product'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 1);

        if (serverAfter == QLatin1String("one more 503")) {
            QVERIFY(runTask(providers.syncManager().flush()));
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 1);
            QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)), 0);
            QCOMPARE(serverRows(QStringLiteral("products")).size(), 1);
            QCOMPARE(providers.syncManager().pendingCount(), 2);
            QCOMPARE(providers.syncStatus().face(), SyncStatus::Face::pending);
        } else if (serverAfter == QLatin1String("deleted there")) {
            server.inServer([&](DevAccountServer& dev) {
                dev.store().remove(owner.id, QStringLiteral("products"), *serverId);
            });
        }
        server.faults().clear();
        server.clearRequests();

        QVERIFY(runTask(providers.syncManager().flush()));
        const int movementSent = firstRequestTo(QStringLiteral("POST"), QStringLiteral("/stock-movements"));
        const int productDeleted =
            firstRequestTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId));
        QVERIFY(movementSent >= 0);
        QVERIFY(productDeleted > movementSent);
        const QJsonArray movements = serverRows(QStringLiteral("stock_movements"));
        QCOMPARE(movements.size(), keptMovements);
        for (const QJsonValue& movement : movements) {
            QCOMPARE(movement[QStringLiteral("productId")].toInteger(), *serverId);
        }
        if (keptMovements == 2) {
            QCOMPARE(movements.last()[QStringLiteral("change")].toInteger(), -2);
            QCOMPARE(movements.last()[QStringLiteral("reason")].toString(),
                     QStringLiteral("supplier_return"));
        }
        QVERIFY(serverRows(QStringLiteral("products")).isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes"), 0);
        QCOMPARE(providers.syncManager().pendingCount(), 0);
        QCOMPARE(providers.syncStatus().face(), SyncStatus::Face::synced);
        QCOMPARE(providers.syncStatus().label(), QStringLiteral("Synced"));
    }

    void aPartAnswerGivesUpNoMovementOfADeletedProduct_data() {
        QTest::addColumn<QByteArray>("answer");   // the server's 200 to the deleted product's movement
        QTest::addColumn<bool>("givenUp");        // whether the movement is given up
        QTest::newRow("no lists") << QByteArray(R"({"success": true})") << false;
        QTest::newRow("no ids") << QByteArray(R"({"success": true, "indexes": []})") << false;
        QTest::newRow("no indexes") << QByteArray(R"({"success": true, "ids": []})") << false;
        QTest::newRow("lists of two lengths")
            << QByteArray(R"({"success": true, "indexes": [], "ids": [41]})") << false;
        QTest::newRow("whole, leaving it out")
            << QByteArray(R"({"success": true, "indexes": [], "ids": []})") << true;
    }

    // Flour is deleted here while a movement of it waits (its send answered 503); the next send is
    // answered 200 without naming it. Only a whole answer that leaves it out gives it up (and lets
    // Flour's deletion go); any other keeps it unsent, and the deletion waits with it.
    void aPartAnswerGivesUpNoMovementOfADeletedProduct() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, givenUp);
        signIn();
        AppProviders providers(nullptr);
        const qint64 flour = storeFlour(providers);
        const std::optional<qint64> serverId =
            LocalProductService::instance().getProductById(flour)->serverId;
        QVERIFY(serverId.has_value());
        waitForPushes(providers);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), unavailable());
        LocalProductService::instance().increaseStock(flour, 5, QStringLiteral("Goods received"), std::nullopt);
        QVERIFY(runTask(providers.product().deleteProduct(flour)));
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes WHERE entity = 'product'"), 1);

        DevFault part;
        part.status = 200;
        part.body = answer;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), part);
        server.clearRequests();
        QVERIFY(runTask(providers.syncManager().flush()));
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements"), givenUp ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes"), givenUp ? 0 : 1);
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)),
                 givenUp ? 1 : 0);
        if (givenUp) {
            return;
        }
        // The server answers whole again: the movement goes under Flour's id, then the deletion.
        server.faults().clear();
        QVERIFY(runTask(providers.syncManager().flush()));
        const QJsonArray movements = serverRows(QStringLiteral("stock_movements"));
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.first()[QStringLiteral("productId")].toInteger(), *serverId);
        QVERIFY(serverRows(QStringLiteral("products")).isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes"), 0);
        QCOMPARE(providers.syncManager().pendingCount(), 0);
    }

    // Flour has nothing left to send when its deletion starts; while the keychain is read for the
    // deletion's token, the till writes a movement of Flour. The deletion waits in the queue for it,
    // and the next run sends the movement, then the deletion.
    void aMovementWrittenWhileTheDeletionWaitsForItsTokenGoesFirst() {
        HeldStep keychain;
        SecureStore::setInstance(std::make_unique<HeldReadSecureStore>(&keychain));
        const QString account = QStringLiteral("email:held@shop.test");
        TokenStore::setSessionAccount(account);
        signIn();
        AppProviders providers(nullptr);
        const qint64 flour = storeFlour(providers);
        const std::optional<qint64> serverId =
            LocalProductService::instance().getProductById(flour)->serverId;
        QVERIFY(serverId.has_value());
        waitForPushes(providers);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 0);
        // The token is read from the keychain again, and that read is held.
        TokenStore::resetForTesting();
        TokenStore::setSessionAccount(account);
        server.clearRequests();

        QCoro::Task<bool> deletion = providers.product().deleteProduct(flour);
        QTRY_COMPARE(keychain.entered(), 1);
        LocalProductService::instance().increaseStock(flour, 5, QStringLiteral("Goods received"), std::nullopt);
        keychain.open();
        QVERIFY(runTask(std::move(deletion)));
        QVERIFY(!LocalProductService::instance().getProductById(flour));
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes WHERE entity = 'product'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 1);

        QVERIFY(runTask(providers.syncManager().flush()));
        const int movementSent = firstRequestTo(QStringLiteral("POST"), QStringLiteral("/stock-movements"));
        QVERIFY(movementSent >= 0);
        QVERIFY(firstRequestTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)) >
                movementSent);
        const QJsonArray movements = serverRows(QStringLiteral("stock_movements"));
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.first()[QStringLiteral("change")].toInteger(), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes"), 0);
        QCOMPARE(providers.syncManager().pendingCount(), 0);
    }

    // A product the server never had (its create answered 503), its stock raised by goods received,
    // then deleted here: its movement goes with it, no request names it, and nothing waits.
    void aMovementOfAProductNeverSentGoesWithIt() {
        signIn();
        AppProviders providers(nullptr);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), unavailable());
        const qint64 flour = storeFlour(providers);
        waitForPushes(providers);
        QVERIFY(!LocalProductService::instance().getProductById(flour)->serverId.has_value());
        LocalProductService::instance().increaseStock(flour, 5, QStringLiteral("Goods received"),
                                                      std::nullopt);
        const qint64 older = addProduct(QStringLiteral("Sugar"), 4);
        LocalProductService::instance().increaseStock(older, 1, QStringLiteral("Goods received"),
                                                      std::nullopt);
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"), 2);

        QVERIFY(runTask(providers.product().deleteProduct(flour)));
        // Only the deleted product's movement went; the other product's stays.
        QCOMPARE(count("SELECT COUNT(*) FROM stock_movements"), 1);
        QCOMPARE(count("SELECT productId FROM stock_movements"), older);
        QCOMPARE(count("SELECT COUNT(*) FROM pending_deletes"), 0);
        // Sugar served to show that; it has no server id to go under.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("DELETE FROM stock_movements WHERE productId = ?"), {older});
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products WHERE id = ?"), {older});

        server.faults().clear();
        server.clearRequests();
        QVERIFY(runTask(providers.syncManager().flush()));
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 0);
        QVERIFY(serverRows(QStringLiteral("products")).isEmpty());
        QCOMPARE(providers.syncManager().pendingCount(), 0);
        QCOMPARE(providers.syncStatus().face(), SyncStatus::Face::synced);
    }
};

QTEST_MAIN(StockMovementPushTest)
#include "stock_movement_push_test.moc"
