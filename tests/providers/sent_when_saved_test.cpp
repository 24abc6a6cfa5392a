#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_service_module_service.h"
#include "services/local_supplier_ledger_service.h"
#include "support/closed_origin.h"
#include "support/fake_connectivity_monitor.h"
#include "support/holder_server_case.h"
#include "support/purchase_bills.h"
#include "support/stock_rows.h"

#include <QtTest>

// A sale's digital transfers and the SIMs it debited, and a purchase the purchase dialog stored go to
// the account server when they are saved, as the sale's order does, without waiting for a synchronisation run; so do the
// products whose stock a sale, a purchase or a supplier return changed, and its stock movements.
// Offline they stay unsent for a later push.
class SentWhenSavedTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    SentWhenSavedTest() : HolderServerCase(QStringLiteral("saved")) {}

private:
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    // The computer goes offline with the token kept: nothing answers any more.
    void goOffline() {
        monitor->setConnected(false);
        AppConfig::instance().setServerUrl(closedOrigin());
    }

    // A cash-out transfer of 500 sold at the till from an account the server already has.
    qint64 sellTransfer(AppProviders& providers, bool online) {
        DigitalBankingProvider& banking = providers.digitalBanking();
        if (!runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Corner Shop"),
                                        QStringLiteral("03001234567"), Money::fromWhole(5000)))) {
            qFatal("the account was not sent");
        }
        const DigitalAccount account = banking.accounts().first();
        if (!online) {
            goOffline();
        }
        PosProvider::ServiceLine transfer;
        transfer.title = QStringLiteral("Cash Out - EasyPaisa");
        transfer.price = Money::fromWhole(500);
        transfer.accountId = account.id;
        transfer.digitalTxType = QStringLiteral("Cash Out");
        sellAtTheTill(providers, transfer);
        return LocalDigitalBankingService::instance().getUnsyncedTransactions().value(0).id.value_or(0);
    }

    // A load of 120 sold at the till from a SIM the server already has.
    qint64 sellLoad(AppProviders& providers, bool online) {
        ServiceModuleProvider& loads = providers.serviceModule();
        if (!runTask(loads.addSim(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"), Money::fromWhole(500),
                                  Money(), Money()))) {
            qFatal("the SIM was not stored");
        }
        if (!QTest::qWaitFor([] { return LocalServiceModuleService::instance().getUnsyncedSims().isEmpty(); })) {
            qFatal("the SIM was not sent");
        }
        const Sim sim = loads.sims().first();
        if (!online) {
            goOffline();
        }
        PosProvider::ServiceLine load;
        load.title = QStringLiteral("Load");
        load.price = Money::fromWhole(120);
        load.simId = sim.id;
        sellAtTheTill(providers, load);
        return sim.id.value_or(0);
    }

    // A sale of the one service line, stored by the till.
    static void sellAtTheTill(AppProviders& providers, const PosProvider::ServiceLine& line) {
        PosProvider& till = providers.pos();
        till.setPermissionTest({});
        till.addServiceToCart(line);
        if (!till.placeOrder(1)) {
            qFatal("the sale was not stored");
        }
    }

    // A bill of 4 of a product, stored as the dialog stores it and handed to the list.
    qint64 enterBill(AppProviders& providers, bool online) {
        if (!online) {
            goOffline();
        }
        const qint64 id = test_support::enterPurchase(
            QStringLiteral("Noor Mills"), *LocalProductService::instance().getProductById(flourOf()), 4,
            QStringLiteral("PUR-00000001"));
        providers.purchase().purchaseSaved(id);
        return id;
    }

    // The product the bills are of: 3 in stock, never sent to the server.
    qint64 flourOf() {
        if (_flour == 0) {
            _flour = addProduct(QStringLiteral("Flour"), 3);
            SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"),
                             {_flour});
        }
        return _flour;
    }
    qint64 _flour = 0;

    // Stock movements not yet confirmed by the server.
    static qint64 unsentMovements() {
        return SqlRows::scalar(DatabaseService::db(),
                               QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE isSynced = 0"));
    }

    // The products' and the movements' pushes, and every request, have ended.
    void waitForStockPushes(AppProviders& providers) {
        QTRY_VERIFY(!providers.product().syncedRows().isPushing());
        QTRY_VERIFY(!providers.product().stockMovementRows().isPushing());
        QTRY_VERIFY(!providers.purchase().syncedRows().isPushing());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
    }

    // A return of 2 of the bill's product to its supplier, as the supplier's ledger records it.
    void returnGoods(AppProviders& providers) {
        const Purchase bill = LocalPurchaseService::instance().getAllPurchases().first();
        SupplierReturnItem line;
        line.productId = flourOf();
        line.productName = QStringLiteral("Flour");
        line.quantity = 2;
        line.unitCost = Money::fromWhole(80);
        SupplierReturn back;
        back.supplierId = bill.supplierId;
        back.reference = QStringLiteral("SR-000001");
        back.settlement = ReturnSettlement::refund;
        back.totalAmount = Money::fromWhole(160);
        back.items = {line};
        if (!runTask(providers.supplierLedger().addReturn(back))) {
            qFatal("the return was not stored");
        }
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        startCase();
        monitor->setConnected(true);
        LocalPurchaseService::instance().init();
        LocalSupplierLedgerService::instance().init();
        _flour = 0;
    }

    void cleanup() { endCase(); }

    void savedRowsAreSentAtOnce_data() {
        QTest::addColumn<QString>("family"); // its collection on the server
        QTest::addColumn<bool>("online");
        for (const char* family : {"digital_transactions", "sims", "purchases"}) {
            QTest::addRow("%s, online", family) << QString::fromLatin1(family) << true;
            QTest::addRow("%s, offline", family) << QString::fromLatin1(family) << false;
        }
    }

    void savedRowsAreSentAtOnce() {
        QFETCH(QString, family);
        QFETCH(bool, online);
        signIn();
        AppProviders providers(nullptr);
        const bool transfer = family == QLatin1String("digital_transactions");
        const bool load = family == QLatin1String("sims");
        const qint64 id = transfer ? sellTransfer(providers, online)
                          : load   ? sellLoad(providers, online)
                                   : enterBill(providers, online);
        QVERIFY(id > 0);
        const auto synced = [&] {
            return transfer ? LocalDigitalBankingService::instance().getTransactionById(id)->isSynced
                   : load   ? LocalServiceModuleService::instance().getSimById(id)->isSynced
                            : LocalPurchaseService::instance().getPurchaseById(id)->isSynced;
        };
        SyncedListBase& push = transfer ? providers.digitalBanking().transactionRows()
                               : load   ? providers.serviceModule().simRows()
                                        : providers.purchase().syncedRows();
        if (online) {
            QTRY_COMPARE(synced(), 1);
            QCOMPARE(serverRows(family).size(), 1);
            if (load) {
                QCOMPARE(serverRows(family).first()[QStringLiteral("balance")].toDouble(), 380.0);
            }
        } else {
            QTRY_VERIFY(!push.isPushing());
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            QCOMPARE(synced(), 0);
            AppConfig::instance().setServerUrl(server.origin());
            if (load) {
                QCOMPARE(serverRows(family).first()[QStringLiteral("balance")].toDouble(), 500.0);
            } else {
                QCOMPARE(serverRows(family).size(), 0);
            }
        }
        QVERIFY(!providers.syncManager().lastSyncAt().has_value());
        QTRY_VERIFY(!push.isPushing());
        QTRY_VERIFY(!providers.pos().isPushing());
    }

    void soldStockGoesWithTheOrder_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    // A sale of 2 of a product the server holds with 6 in stock: right after its order, the server has
    // the product's new quantity, without a synchronisation run. Offline the product waits unsent.
    void soldStockGoesWithTheOrder() {
        QFETCH(bool, online);
        signIn();
        AppProviders providers(nullptr);
        Product rice;
        rice.name = QStringLiteral("Rice 5kg");
        rice.sku = QStringLiteral("RICE-5");
        rice.category = QStringLiteral("Grocery");
        rice.salePrice = Money::fromWhole(900);
        rice.quantity = 6;
        rice.status = 1;
        QVERIFY(runTask(providers.product().addProduct(rice)));
        const Product stored = providers.product().productWithSku(rice.sku).value();
        QVERIFY(stored.serverId.has_value());
        QTRY_VERIFY(!providers.product().isPushing());
        if (!online) {
            goOffline();
        }
        PosProvider& till = providers.pos();
        till.setPermissionTest({});
        till.addToCart(stored);
        till.addToCart(stored);
        QVERIFY(till.placeOrder(1));
        QCOMPARE(quantityOf(*stored.id), 4);
        const auto serverQuantity = [this] {
            return serverRows(QStringLiteral("products")).first()[QStringLiteral("quantity")].toInteger();
        };
        if (online) {
            QTRY_COMPARE(serverQuantity(), 4);
            QTRY_COMPARE(LocalProductService::instance().getProductById(*stored.id)->isSynced, 1);
            QCOMPARE(serverRows(QStringLiteral("orders")).size(), 1);
        } else {
            QTRY_VERIFY(!till.isPushing());
            QTRY_VERIFY(!providers.product().isPushing());
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            QCOMPARE(LocalProductService::instance().getProductById(*stored.id)->isSynced, 0);
            AppConfig::instance().setServerUrl(server.origin());
            QCOMPARE(serverQuantity(), 6);
        }
        QVERIFY(!providers.syncManager().lastSyncAt().has_value());
        QTRY_VERIFY(!till.isPushing());
        QTRY_VERIFY(!providers.product().isPushing());
    }

    void stockChangesGoWithTheirWrite_data() {
        QTest::addColumn<bool>("returned"); // the bill's goods partly returned to the supplier afterwards
        QTest::addColumn<bool>("online");
        QTest::newRow("purchase, online") << false << true;
        QTest::newRow("purchase, offline") << false << false;
        QTest::newRow("supplier return, online") << true << true;
        QTest::newRow("supplier return, offline") << true << false;
    }

    // The product whose stock a saved purchase raised (and a return lowered) reaches the server with
    // its new quantity when the write is saved, and so do the stock movements that name the write,
    // without a synchronisation run. Offline they wait unsent.
    void stockChangesGoWithTheirWrite() {
        QFETCH(bool, returned);
        QFETCH(bool, online);
        signIn();
        AppProviders providers(nullptr);
        enterBill(providers, online || returned);
        qint64 stock = 7;
        int movements = 1;
        if (returned) {
            QTRY_COMPARE(unsentMovements(), 0);
            waitForStockPushes(providers);
            if (!online) {
                goOffline();
            }
            returnGoods(providers);
            stock = 5;
            movements = 2;
        }
        QCOMPARE(quantityOf(flourOf()), stock);
        if (online) {
            QTRY_COMPARE(unsentMovements(), 0);
            QTRY_COMPARE(LocalProductService::instance().getProductById(flourOf())->isSynced, 1);
            waitForStockPushes(providers);
            const QJsonArray products = serverRows(QStringLiteral("products"));
            QCOMPARE(products.size(), 1);
            QCOMPARE(products.first()[QStringLiteral("quantity")].toInteger(), stock);
            QCOMPARE(serverRows(QStringLiteral("stock_movements")).size(), movements);
        } else {
            waitForStockPushes(providers);
            QCOMPARE(unsentMovements(), 1);
            QCOMPARE(LocalProductService::instance().getProductById(flourOf())->isSynced, 0);
            AppConfig::instance().setServerUrl(server.origin());
            // Only what went before the computer went offline: the bill's product and movement.
            const QJsonArray products = serverRows(QStringLiteral("products"));
            QCOMPARE(products.size(), returned ? 1 : 0);
            if (returned) {
                QCOMPARE(products.first()[QStringLiteral("quantity")].toInteger(), 7);
            }
            QCOMPARE(serverRows(QStringLiteral("stock_movements")).size(), movements - 1);
        }
        QVERIFY(!providers.syncManager().lastSyncAt().has_value());
    }
};

QTEST_MAIN(SentWhenSavedTest)
#include "sent_when_saved_test.moc"
