/*
 * Each test signs in a new account at a development server, queues local work or a deletion, and
 * flushes the synchronisation manager that AppProviders builds. It then compares the rows left on
 * the server with the local queue of deletions. The server, the environment and the monitor are
 * shared by all tests, so init puts the database, the origin, the faults and the token back before
 * each test and each data row.
 */
#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/security/token_store.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync_manager.h"
#include "services/local_pending_delete_service.h"
#include "services/local_service_module_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// The push of the synchronisation manager, with the steps and deletion senders the finance holders
// bring.
class SyncManagerTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    // Counts up for each init, since the server outlives the single test: the first test signs up
    // as sync1, the two rows of the last one as sync3 and sync4.
    int accounts = 0;

    // The lambda fills a local by reference, so the rows are complete only because inServer
    // returns after the lambda has run.
    QJsonArray serverRows(const QString& collection) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(owner.id, collection); });
        return rows;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        AppConfig::instance().setServerUrl(server.origin());
        // A fault set for one data row would otherwise still answer in the next.
        server.faults().clear();
        owner = server.createAccount(QStringLiteral("sync%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        // Requests still running have to end before the next init resets the database and changes
        // the token.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        AppConfig::instance().setServerUrl(server.origin());
    }

    // What was written offline reaches the server with the next push: the SIM once, and the
    // account's deletion.
    void financeChangesMadeOfflineReachTheServer() {
        // Declared before the providers, which hold its address, so that it is destroyed after
        // them.
        SettingsProvider settings;
        AppProviders providers(&settings);
        ServiceModuleProvider& sims = providers.serviceModule();
        DigitalBankingProvider& banking = providers.digitalBanking();
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Shop"), QStringLiteral("1"), 10)));
        // The account must be known to the server first, or its deletion would leave nothing to
        // remove there.
        QVERIFY(banking.accounts().first().serverId.has_value());

        // The monitor still reports a connection; being offline here means that the requests
        // themselves fail.
        AppConfig::instance().setServerUrl(closedOrigin());
        QVERIFY(runTask(sims.addSim(QStringLiteral("Jazz"), std::nullopt, 1000, 50, 1050)));
        QVERIFY(runTask(banking.deleteAccount(*banking.accounts().first().id)));
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), 1);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 5);

        AppConfig::instance().setServerUrl(server.origin());
        runTask(providers.syncManager().flush());
        // The second push shows that nothing is sent twice: the server must still hold one SIM.
        runTask(providers.syncManager().flush());
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 1);
        QCOMPARE(LocalServiceModuleService::instance().getAllSims().first().isSynced, 1);
        QVERIFY(serverRows(QStringLiteral("digital_accounts")).isEmpty());
        // Only the deletion whose family has no sender yet is left.
        const QList<PendingDelete> left = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().entity, QStringLiteral("product"));
    }

    // A label deleted while offline leaves the server with the next push.
    void queuedLabelDeletionReachesTheServer() {
        QJsonObject label;
        label.insert(QStringLiteral("barcodeValue"), QStringLiteral("AB-1"));
        qint64 serverId = 0;
        // The label is put straight into the server's store, so the local database knows only its
        // deletion. A missing id would read as 0, which the check below catches.
        server.inServer([&](DevAccountServer& dev) {
            serverId = dev.store().insert(owner.id, QStringLiteral("generated_barcodes"), label)
                           .value(QStringLiteral("id"))
                           .toInteger();
        });
        QVERIFY(serverId > 0);
        LocalPendingDeleteService::instance().add(QStringLiteral("barcode"), serverId);
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.syncManager().flush());
        QVERIFY(serverRows(QStringLiteral("generated_barcodes")).isEmpty());
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
    }

    // A deletion the server refuses stays queued; one that cannot reach the server ends the step.
    void refusedDeletionsStayQueued_data() {
        QTest::addColumn<int>("status");
        // Even a 404 keeps the deletion in the queue.
        QTest::newRow("refused") << 404;
        QTest::newRow("server error") << 500;
    }

    void refusedDeletionsStayQueued() {
        QFETCH(int, status);
        LocalPendingDeleteService::instance().add(QStringLiteral("sim"), 77);
        server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/finance/sims/{id}"), fault(status));
        SettingsProvider settings;
        AppProviders providers(&settings);
        runTask(providers.syncManager().flush());
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), 1);
        // The database was reset, so the one pending item is the deletion itself.
        QCOMPARE(providers.syncManager().pendingCount(), 1);
    }
};

QTEST_GUILESS_MAIN(SyncManagerTest)
#include "sync_manager_test.moc"
