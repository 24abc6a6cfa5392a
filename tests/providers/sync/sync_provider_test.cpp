#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/security/token_store.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "services/local_pending_delete_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
QCoro::Task<void> slowRestorePush() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
}

qint64 localCount(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
}
} // namespace

// The restore from the server's full backup.
class SyncProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        server.faults().clear();
        owner = server.createAccount(QStringLiteral("restore%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        SyncManager::prepareStores();
    }

    void cleanup() { QTRY_COMPARE(ApiClient::requestsInFlight(), 0); }

    // A backup of 10 categories and 40 SIMs for a shop of two accounts: 52 rows, each under the
    // server's id, marked sent.
    void aBackupReplacesTheTables() {
        seedCategories(10);
        seedSims(40);
        const auto staff = server.createAccount(QStringLiteral("staff%1@shop.test").arg(accounts),
                                                QStringLiteral("secret1"), QStringLiteral("staff"), owner.id);
        Q_UNUSED(staff);
        LocalCategoryService::instance().init();
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                           "VALUES ('Old', 1, '2026-01-01T00:00:00.000', 1, 999)"));
        SyncProvider restore;
        QVERIFY(runTask(restore.restoreFromCloud()));
        QCOMPARE(restore.lastTotalRows(), 52);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories")), 10);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("users")), 2);
        QCOMPARE(restore.progress(), QStringLiteral("Restore complete"));
        QVERIFY(!restore.isRestoring());
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Old'")), 0);
        QCOMPARE(localCount(QStringLiteral("categories WHERE id = serverId AND isSynced = 1")), 10);
    }

    void renamedKeysLandInTheirColumns() {
        server.inServer([this](DevAccountServer& dev) {
            dev.store().insert(owner.id, QStringLiteral("stock_movements"),
                               QJsonObject{{"productId", 3},
                                           {"change", -2},
                                           {"reason", "sale"},
                                           {"movedAt", "2026-02-03T10:00:00.000"},
                                           {"newerField", "x"}});
            dev.store().insert(
                owner.id, QStringLiteral("permissions"),
                QJsonObject{{"userId", 2}, {"subUserId", 7}, {"module", "sales"}, {"canView", true}});
        });
        SyncProvider restore;
        QVERIFY(runTask(restore.restoreFromCloud()));
        const auto movement =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements"));
        QVERIFY(movement);
        QCOMPARE(movement->value(QStringLiteral("createdAt")).toString(),
                 QStringLiteral("2026-02-03T10:00:00.000"));
        QCOMPARE(movement->value(QStringLiteral("id")), movement->value(QStringLiteral("serverId")));
        const auto right =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM permissions"));
        QVERIFY(right);
        QCOMPARE(right->value(QStringLiteral("ownerId")).toLongLong(), 2);
        QCOMPARE(right->value(QStringLiteral("canView")).toInt(), 1);
        QCOMPARE(right->value(QStringLiteral("isSynced")).toInt(), 1);
    }

    // A user keeps this computer's password of the same e-mail in any letter case; a new one gets
    // none, and the backup's own is never stored.
    void passwordsStayThoseOfThisComputer() {
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO users (name, email, password, role, createdOn, isSynced) VALUES "
                           "('Owner', ?, 'local-hash', 'owner', '2026-01-01T00:00:00.000', 1)"),
            {QStringLiteral("RESTORE%1@SHOP.TEST").arg(accounts)});
        server.createAccount(QStringLiteral("new%1@shop.test").arg(accounts), QStringLiteral("secret1"),
                             QStringLiteral("staff"), owner.id);
        SyncProvider restore;
        QVERIFY(runTask(restore.restoreFromCloud()));
        const QList<RowMap> users = SqlRows::query(
            DatabaseService::db(), QStringLiteral("SELECT email, password FROM users ORDER BY id"));
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.at(0).value(QStringLiteral("password")).toString(), QStringLiteral("local-hash"));
        QCOMPARE(users.at(1).value(QStringLiteral("password")).toString(), QString());
    }

    void refusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");
        QTest::newRow("offline") << "offline"
                                 << "No internet connection.";
        QTest::newRow("signed out") << "signed out"
                                    << "Session expired. Please sign in again.";
        QTest::newRow("staff account (403)") << "403"
                                             << "SubUser not allowed to perform full sync";
        QTest::newRow("changes not yet sent")
            << "pending"
            << "2 change(s) on this device have not reached the server yet. Back up first, then restore.";
        QTest::newRow("a row the database refuses, midway") << "refused row"
                                                            << "Restore: the row of categories with id";
    }

    // Each refusal leaves the local tables exactly as they were.
    void refusals() {
        QFETCH(QString, situation);
        QFETCH(QString, error);
        seedCategories(6);
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                           "VALUES ('Kept', 1, '2026-01-01T00:00:00.000', 1, 999)"));
        if (situation == QLatin1String("offline")) {
            monitor->setConnected(false);
        } else if (situation == QLatin1String("signed out")) {
            runTask(TokenStore::clear());
        } else if (situation == QLatin1String("403")) {
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault(403));
        } else if (situation == QLatin1String("pending")) {
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 1);
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 2);
        } else if (situation == QLatin1String("refused row")) {
            failInsertsInto(DatabaseService::db(), QStringLiteral("categories"),
                            QStringLiteral("NEW.name = 'C4'"));
        }
        SyncProvider restore;
        QVERIFY(!runTask(restore.restoreFromCloud()));
        QVERIFY(restore.errorText().value_or(QString()).startsWith(error));
        QVERIFY(!restore.isRestoring());
        QCOMPARE(restore.lastTotalRows(), 0);
        QCOMPARE(localCount(QStringLiteral("categories")), 1);
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Kept'")), 1);
        if (situation == QLatin1String("refused row")) {
            DatabaseService::db().exec("DROP TRIGGER forced_failure_categories");
        }
    }

    // The preflight push sends what waits; the restore goes on only when nothing is left.
    void thePreflightPushRunsFirst() {
        seedCategories(2);
        SyncManager manager;
        SyncProvider restore(&manager);
        LocalPendingDeleteService::instance().add(QStringLiteral("widget"), 5); // dropped by the run
        const auto preflight = [&manager]() -> QCoro::Task<void> {
            return flushOnce(&manager);
        };
        QVERIFY(runTask(restore.restoreFromCloud(preflight)));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories")), 2);
    }

    // A run in progress ends before the restore downloads; no run starts while it rebuilds.
    void aRestoreWaitsForARunningPush() {
        seedCategories(1);
        SyncManager manager;
        manager.addPushStep(QStringLiteral("products"), [] { return slowRestorePush(); });
        SyncProvider restore(&manager);
        QCoro::Task<bool> running = manager.flush();
        QTRY_VERIFY(manager.isSyncing());
        bool restored = false;
        auto restoring = [](SyncProvider* holder, bool* done) -> QCoro::Task<void> {
            *done = co_await holder->restoreFromCloud();
        };
        QCoro::Task<void> both = restoring(&restore, &restored);
        QTRY_VERIFY(manager.isHeld() || restored);
        if (manager.isHeld()) {
            QVERIFY(!manager.isSyncing());
            QVERIFY(!runTask(manager.flush())); // held: no run during the rebuild
        }
        runTask(std::move(both));
        QVERIFY(restored);
        QVERIFY(!manager.isHeld());
        runTask(std::move(running));
    }

    void aSecondRestoreWhileOneRunsIsRefused() {
        seedCategories(1);
        SyncProvider restore;
        auto first = [](SyncProvider* holder) -> QCoro::Task<bool> {
            co_return co_await holder->restoreFromCloud();
        };
        QCoro::Task<bool> running = first(&restore);
        QVERIFY(restore.isRestoring());
        QVERIFY(!runTask(restore.restoreFromCloud()));
        QVERIFY(!restore.errorText());
        QVERIFY(runTask(std::move(running)));
    }

    void theOfferNeedsBusinessRowsInTheBackup() {
        SyncProvider restore;
        QVERIFY(!runTask(restore.backupHoldsBusinessRows())); // a new account: its owner alone
        seedCategories(1);
        QVERIFY(runTask(restore.backupHoldsBusinessRows()));
    }

private:
    static QCoro::Task<void> flushOnce(SyncManager* manager) { co_await manager->flush(); }

    void seedCategories(int count) {
        server.inServer([this, count](DevAccountServer& dev) {
            for (int i = 0; i < count; ++i) {
                dev.store().insert(owner.id, QStringLiteral("categories"),
                                   QJsonObject{{"name", QStringLiteral("C%1").arg(i)},
                                               {"status", 1},
                                               {"createdOn", "2026-01-02T09:00:00.000"}});
            }
        });
    }

    void seedSims(int count) {
        server.inServer([this, count](DevAccountServer& dev) {
            for (int i = 0; i < count; ++i) {
                dev.store().insert(owner.id, QStringLiteral("sims"),
                                   QJsonObject{{"name", QStringLiteral("SIM %1").arg(i)},
                                               {"balance", 100.5},
                                               {"createdOn", "2026-01-02T09:00:00.000"}});
            }
        });
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(SyncProviderTest)
#include "sync_provider_test.moc"
