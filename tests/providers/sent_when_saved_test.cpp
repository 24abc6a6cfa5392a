#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/shell/preferences.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "providers/user_provider.h"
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
#include "support/server_calls.h"
#include "support/shell_fixture.h"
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

    // A cashier of the owner's shop signed in on this computer with its own token: a staff account
    // that may sell (the "sales" view and add rights, on the server and here) and do nothing else.
    // Answers its local id.
    qint64 signInCashier(AppProviders& providers) {
        return signInStaff(providers, {{QStringLiteral("sales"), {QStringLiteral("view"), QStringLiteral("add")}}});
    }

    // A staff account of the owner's shop signed in on this computer with its own token, holding the
    // actions given for each module, on the server and here, and nothing else. Answers its local id.
    qint64 signInStaff(AppProviders& providers, const QMap<QString, QStringList>& rights) {
        const auto staff =
            server.createAccount(QStringLiteral("staff%1@shop.test").arg(owner.id), QStringLiteral("secret1"),
                                 QStringLiteral("staff"), owner.id);
        QJsonArray rows;
        for (auto module = rights.cbegin(); module != rights.cend(); ++module) {
            rows.append(QJsonObject{{QStringLiteral("module"), module.key()},
                                    {QStringLiteral("canView"), module->contains(QStringLiteral("view"))},
                                    {QStringLiteral("canAdd"), module->contains(QStringLiteral("add"))},
                                    {QStringLiteral("canEdit"), module->contains(QStringLiteral("edit"))},
                                    {QStringLiteral("canDelete"), module->contains(QStringLiteral("delete"))}});
        }
        if (test_support::postJson(QStringLiteral("/permissions"),
                                   {{QStringLiteral("userId"), staff.id}, {QStringLiteral("permissions"), rows}},
                                   owner.token)
                .status != 201) {
            qFatal("the staff account's rights were not granted on the server");
        }
        ShellFixture::bindShop(owner.id);
        const qint64 ownerHere = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                       QStringLiteral("secret1"), QStringLiteral("owner"));
        const qint64 staffHere = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"),
                                                       QStringLiteral("staff"), ownerHere);
        _ownerHere = ownerHere;
        for (auto module = rights.cbegin(); module != rights.cend(); ++module) {
            ShellFixture::grantActions(ownerHere, staffHere, module.key(), *module);
        }
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), staffHere);
        if (!runTask(providers.user().restoreLocalSessionForPin())) {
            qFatal("the staff account could not be signed in");
        }
        runTask(TokenStore::setToken(staff.token));
        return staffHere;
    }

    // The owner signs in again on this computer, with its own token.
    void signInOwnerAgain(AppProviders& providers) {
        runTask(providers.user().logout());
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), _ownerHere);
        if (!runTask(providers.user().restoreLocalSessionForPin())) {
            qFatal("the owner could not be signed in again");
        }
        runTask(TokenStore::setToken(owner.token));
    }

    // The owner's local id, once signInCashier has made it.
    qint64 _ownerHere = 0;

    // Rice sent to the server by the owner: 6 in stock at PKR 900.
    Product sentRice(AppProviders& providers) {
        Product rice;
        rice.name = QStringLiteral("Rice 5kg");
        rice.sku = QStringLiteral("RICE-5");
        rice.category = QStringLiteral("Grocery");
        rice.salePrice = Money::fromWhole(900);
        rice.quantity = 6;
        rice.status = 1;
        if (!runTask(providers.product().addProduct(rice))) {
            qFatal("the product was not stored");
        }
        const Product stored = providers.product().productWithSku(rice.sku).value();
        if (!stored.serverId) {
            qFatal("the product was not sent");
        }
        return stored;
    }

    // The server's copy of the one product.
    QJsonObject serverProduct() { return serverRows(QStringLiteral("products")).first().toObject(); }

    // The product the bills are of: 3 in stock, never sent to the server.
    qint64 flourOf() {
        if (_flour == 0) {
            _flour = addProduct(QStringLiteral("Flour"), 3);
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"), {_flour});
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
        QTest::addColumn<bool>("cashier"); // sold by a cashier, who may sell and do nothing else
        QTest::newRow("online") << true << false;
        QTest::newRow("offline") << false << false;
        QTest::newRow("a cashier's sale, online") << true << true;
    }

    // A sale of 2 of a product the server holds with 6 in stock: right after its order, the server has
    // the product's new quantity, without a synchronisation run, also when a cashier sold it. Offline
    // the product waits unsent.
    void soldStockGoesWithTheOrder() {
        QFETCH(bool, online);
        QFETCH(bool, cashier);
        signIn();
        AppProviders providers(nullptr);
        const Product stored = sentRice(providers);
        QTRY_VERIFY(!providers.product().isPushing());
        if (!online) {
            goOffline();
        }
        PosProvider& till = providers.pos();
        std::optional<qint64> seller = 1;
        if (cashier) {
            seller = signInCashier(providers);
        } else {
            till.setPermissionTest({});
        }
        till.addToCart(stored);
        till.addToCart(stored);
        QVERIFY(till.placeOrder(seller));
        QCOMPARE(quantityOf(*stored.id), 4);
        const auto serverQuantity = [this] {
            return serverProduct()[QStringLiteral("quantity")].toInteger();
        };
        if (online) {
            QTRY_COMPARE(serverQuantity(), 4);
            QTRY_COMPARE(LocalProductService::instance().getProductById(*stored.id)->isSynced, 1);
            QCOMPARE(serverRows(QStringLiteral("orders")).size(), 1);
            QVERIFY(!LocalProductService::instance().saleBaseOf(*stored.id).has_value());
            QVERIFY(providers.product().productsWaitingForRights().isEmpty());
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

    void whatACashierMayNotSendWaitsNamed_data() {
        QTest::addColumn<QString>("change"); // made here by the owner and not sent, before the sale
        QTest::newRow("a new price") << "price";
        QTest::newRow("a new product") << "new";
    }

    // A product the owner changed here without sending it (a new price, or a product the server has
    // never had) and a cashier then sold: the cashier's session does not send what the server would
    // refuse it. No request for the product goes; it waits unsent, and the sync status names it as
    // waiting for an account that may send it. The owner's session then sends it.
    void whatACashierMayNotSendWaitsNamed() {
        QFETCH(QString, change);
        signIn();
        AppProviders providers(nullptr);
        const bool newProduct = change == QLatin1String("new");
        Product rice = sentRice(providers);
        QTRY_VERIFY(!providers.product().isPushing());
        if (newProduct) {
            rice.id = addProduct(QStringLiteral("Sugar"), 6);
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"), {*rice.id});
            rice = *LocalProductService::instance().getProductById(*rice.id);
        } else {
            rice.salePrice = Money::fromWhole(950);
            LocalProductService::instance().updateProduct(rice);
        }
        const QString name = rice.name;
        const QString sku = rice.sku;
        const qint64 cashier = signInCashier(providers);
        server.clearRequests();
        PosProvider& till = providers.pos();
        till.addToCart(rice);
        till.addToCart(rice);
        QVERIFY(till.placeOrder(cashier));

        QTRY_COMPARE(providers.product().productsWaitingForRights(), QStringList{name});
        QTRY_VERIFY(!till.isPushing());
        QTRY_VERIFY(!providers.product().isPushing());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        QCOMPARE(
            requestsTo(QStringLiteral("PUT"), QStringLiteral("/products/%1").arg(rice.serverId.value_or(0))),
            0);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/products")), 0);
        QCOMPARE(LocalProductService::instance().getProductById(*rice.id)->isSynced, 0);
        // The server keeps the owner's product as it had it, the sale's order aside.
        QCOMPARE(serverRows(QStringLiteral("products")).size(), 1);
        QCOMPARE(serverProduct()[QStringLiteral("quantity")].toInteger(), 6);
        QCOMPARE(serverProduct()[QStringLiteral("salePrice")].toDouble(), 900.0);
        QCOMPARE(serverRows(QStringLiteral("orders")).size(), newProduct ? 0 : 1);
        SyncStatus& status = providers.syncStatus();
        providers.syncManager().refreshPendingCount();
        QCOMPARE(status.face(), SyncStatus::Face::pending);
        QVERIFY2(status.tooltip().endsWith(
                     QStringLiteral("Waiting for an account with the right to send them: ") + name),
                 qPrintable(status.tooltip()));

        // The owner signs in on this computer: its push sends the product, and nothing waits any more.
        signInOwnerAgain(providers);
        runTask(providers.product().syncUnsyncedProducts());
        QVERIFY(providers.product().productsWaitingForRights().isEmpty());
        QCOMPARE(LocalProductService::instance().getProductById(*rice.id)->isSynced, 1);
        QJsonObject sent;
        for (const QJsonValue& row : serverRows(QStringLiteral("products"))) {
            if (row[QStringLiteral("sku")].toString() == sku) {
                sent = row.toObject();
            }
        }
        QCOMPARE(sent[QStringLiteral("quantity")].toInteger(), 4);
        QCOMPARE(sent[QStringLiteral("salePrice")].toDouble(), newProduct ? 15.0 : 950.0);
        QVERIFY(!status.tooltip().contains(name));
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

    // Flour, which the server has, is deleted here with a movement still unsent: its deletion on the
    // server waits for the movement. A staff account without the right to edit products signs in: the
    // movement, and so the deletion, wait for an account that may send them, and the sync status
    // counts both and names Flour, whose row is gone here. The owner's session then sends the movement
    // under Flour's server id, and the deletion after it.
    void aDeletedProductWaitsNamedWithItsMovementsForTheRight() {
        signIn();
        const QString flour = QStringLiteral("Flour");
        AppProviders providers(nullptr);
        const qint64 flourHere = flourOf();
        runTask(providers.product().syncUnsyncedProducts());
        const std::optional<qint64> serverId = LocalProductService::instance().getProductById(flourHere)->serverId;
        QVERIFY(serverId.has_value());
        LocalProductService::instance().increaseStock(flourHere, 5, QStringLiteral("Goods received"), std::nullopt);
        signInStaff(providers, {{QStringLiteral("products"), {QStringLiteral("view"), QStringLiteral("delete")}}});
        QVERIFY(runTask(providers.product().deleteProduct(flourHere)));
        QVERIFY(!LocalProductService::instance().getProductById(flourHere));
        server.clearRequests();

        QVERIFY(runTask(providers.syncManager().flush()));
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 0);
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)), 0);
        QCOMPARE(unsentMovements(), 1);
        QCOMPARE(providers.product().productsWaitingForRights(), QStringList{flour});
        providers.syncManager().refreshPendingCount();
        QTRY_COMPARE(providers.syncStatus().face(), SyncStatus::Face::pending);
        // The movement and the deletion are both counted as pending.
        const QList<std::pair<QString, qint64>> pending =
            DatabaseService::pendingSyncCountsOn(DatabaseService::db());
        QVERIFY(pending.contains(std::pair<QString, qint64>(QStringLiteral("stock_movements"), 1)));
        QVERIFY(pending.contains(std::pair<QString, qint64>(QStringLiteral("pending_deletes"), 1)));
        QVERIFY2(providers.syncStatus().tooltip().endsWith(
                     QStringLiteral("Waiting for an account with the right to send them: ") + flour),
                 qPrintable(providers.syncStatus().tooltip()));

        signInOwnerAgain(providers);
        QVERIFY(runTask(providers.syncManager().flush()));
        QCOMPARE(unsentMovements(), 0);
        const QJsonArray movements = serverRows(QStringLiteral("stock_movements"));
        QCOMPARE(movements.size(), 1);
        QCOMPARE(movements.first()[QStringLiteral("productId")].toInteger(), *serverId);
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/products/%1").arg(*serverId)), 1);
        QVERIFY(providers.product().productsWaitingForRights().isEmpty());
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM pending_deletes")), 0);
    }

    void billMovementsWaitForTheRightToEditProducts_data() {
        QTest::addColumn<bool>("editsProducts");
        QTest::newRow("an account that may add bills") << false;
        QTest::newRow("an account that may also edit products") << true;
    }

    // A staff account that may add bills (and their suppliers) enters a bill of Flour, which the server
    // has. The bill goes at once. Its stock movement changes the product, which the server takes only
    // from an account that may edit products: without that right it is never sent (the server would
    // refuse it on every push), it waits, and the sync status names its product, also after a restart
    // when only the movements' push has looked at it. The owner's session then sends it.
    void billMovementsWaitForTheRightToEditProducts() {
        QFETCH(bool, editsProducts);
        signIn();
        const QString flour = QStringLiteral("Flour");
        {
            AppProviders providers(nullptr);
            flourOf();
            runTask(providers.product().syncUnsyncedProducts());
            QVERIFY(LocalProductService::instance().getProductById(flourOf())->serverId.has_value());
            QMap<QString, QStringList> rights{
                {QStringLiteral("purchases"), {QStringLiteral("view"), QStringLiteral("add")}},
                {QStringLiteral("suppliers"), {QStringLiteral("view"), QStringLiteral("add")}}};
            if (editsProducts) {
                rights.insert(QStringLiteral("products"), {QStringLiteral("view"), QStringLiteral("edit")});
            }
            signInStaff(providers, rights);
            server.clearRequests();
            const qint64 bill = enterBill(providers, true);
            QTRY_COMPARE(LocalPurchaseService::instance().getPurchaseById(bill)->isSynced, 1);
            waitForStockPushes(providers);
            runTask(providers.product().syncUnsyncedStockMovements());
            if (editsProducts) {
                QCOMPARE(unsentMovements(), 0);
                QCOMPARE(serverRows(QStringLiteral("stock_movements")).size(), 1);
                QVERIFY(providers.product().productsWaitingForRights().isEmpty());
                return;
            }
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 0);
            QCOMPARE(unsentMovements(), 1);
            // The product and its movement wait for the same account: the product is named once.
            QCOMPARE(providers.product().productsWaitingForRights(), QStringList{flour});
        }

        AppProviders restarted(nullptr);
        QVERIFY(runTask(restarted.user().restoreLocalSessionForPin()));
        runTask(restarted.product().syncUnsyncedStockMovements());
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/stock-movements")), 0);
        QCOMPARE(restarted.product().productsWaitingForRights(), QStringList{flour});
        restarted.syncManager().refreshPendingCount();
        QTRY_COMPARE(restarted.syncStatus().face(), SyncStatus::Face::pending);
        QVERIFY2(restarted.syncStatus().tooltip().endsWith(
                     QStringLiteral("Waiting for an account with the right to send them: ") + flour),
                 qPrintable(restarted.syncStatus().tooltip()));

        signInOwnerAgain(restarted);
        runTask(restarted.product().syncUnsyncedStockMovements());
        QCOMPARE(unsentMovements(), 0);
        QCOMPARE(serverRows(QStringLiteral("stock_movements")).size(), 1);
        QVERIFY(restarted.product().productsWaitingForRights().isEmpty());
    }
};

QTEST_MAIN(SentWhenSavedTest)
#include "sent_when_saved_test.moc"
