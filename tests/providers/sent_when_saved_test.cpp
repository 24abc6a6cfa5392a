#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/purchase_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "support/closed_origin.h"
#include "support/fake_connectivity_monitor.h"
#include "support/holder_server_case.h"
#include "support/purchase_bills.h"
#include "support/stock_rows.h"

#include <QtTest>

// A sale's digital transfers and a purchase the purchase dialog stored go to the account server when
// they are saved, as the sale's order does, without waiting for a synchronisation run; offline they
// stay unsent for a later push.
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
        PosProvider& till = providers.pos();
        till.setPermissionTest({});
        PosProvider::ServiceLine transfer;
        transfer.title = QStringLiteral("Cash Out - EasyPaisa");
        transfer.price = Money::fromWhole(500);
        transfer.accountId = account.id;
        transfer.digitalTxType = QStringLiteral("Cash Out");
        till.addServiceToCart(transfer);
        if (!till.placeOrder(1)) {
            qFatal("the sale was not stored");
        }
        return LocalDigitalBankingService::instance().getUnsyncedTransactions().value(0).id.value_or(0);
    }

    // A bill of 4 of a product, stored as the dialog stores it and handed to the list.
    qint64 enterBill(AppProviders& providers, bool online) {
        if (!online) {
            goOffline();
        }
        const qint64 flour = addProduct(QStringLiteral("Flour"), 3);
        const qint64 id = test_support::enterPurchase(
            QStringLiteral("Noor Mills"), *LocalProductService::instance().getProductById(flour), 4,
            QStringLiteral("PUR-00000001"));
        providers.purchase().purchaseSaved(id);
        return id;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        startCase();
        monitor->setConnected(true);
        LocalPurchaseService::instance().init();
    }

    void cleanup() { endCase(); }

    void savedRowsAreSentAtOnce_data() {
        QTest::addColumn<QString>("family"); // its collection on the server
        QTest::addColumn<bool>("online");
        for (const char* family : {"digital_transactions", "purchases"}) {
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
        const qint64 id = transfer ? sellTransfer(providers, online) : enterBill(providers, online);
        QVERIFY(id > 0);
        const auto synced = [&] {
            return transfer ? LocalDigitalBankingService::instance().getTransactionById(id)->isSynced
                            : LocalPurchaseService::instance().getPurchaseById(id)->isSynced;
        };
        SyncedListBase& push =
            transfer ? providers.digitalBanking().transactionRows() : providers.purchase().syncedRows();
        if (online) {
            QTRY_COMPARE(synced(), 1);
            QCOMPARE(serverRows(family).size(), 1);
        } else {
            QTRY_VERIFY(!push.isPushing());
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            QCOMPARE(synced(), 0);
            AppConfig::instance().setServerUrl(server.origin());
            QCOMPARE(serverRows(family).size(), 0);
        }
        QVERIFY(!providers.syncManager().lastSyncAt().has_value());
        QTRY_VERIFY(!push.isPushing());
        QTRY_VERIFY(!providers.pos().isPushing());
    }
};

QTEST_MAIN(SentWhenSavedTest)
#include "sent_when_saved_test.moc"
