#include "models/category.h"
#include "providers/category_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_administration_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "services/restore_gate.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/restoring_owner.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonObject>
#include <QtTest>

namespace {
qint64 rowsOf(const QString& where) {
    return SqlRows::scalar(DatabaseService::db(),
                           QStringLiteral("SELECT COUNT(*) FROM categories WHERE ") + where);
}
} // namespace

// What the program writes by itself (a family's push, the first pull of an empty table) waits while
// a restore runs, without an error: during the download it would make the restore refuse, during the
// rebuild it would be refused. A push that waited is made once the restore has ended. The restore's
// own push of this device's changes, before it counts what still waits, goes on.
class OwnWritesDuringRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        QVERIFY(owner.signIn());
        LocalCategoryService::instance().init();
    }

    void cleanup() { owner.signOut(); }

    // A category rung up while the backup downloads (as a sale would be) waits unsent: the push the
    // program starts meanwhile sends nothing and says nothing wrong; the restore refuses, since the row
    // has not reached the server; then the push is made by itself and the row reaches it.
    void aPushWaitsForTheRestoreThenGoes() {
        CategoryProvider categories;
        runTask(categories.loadCategories());
        owner.serveBackup(QJsonObject{}, {}, 1000);
        SyncProvider restore(nullptr, owner.users());
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced) "
                                        "VALUES ('Tea', 1, '2026-02-01T10:00:00.000', 0)"));
        {
            LogCapture log;
            runTask(categories.syncUnsyncedCategories());
            QVERIFY(log.mentions(QStringLiteral("Category changes are sent when the restore has ended")));
            QVERIFY(!log.mentions(QStringLiteral("sync failed")));
        }
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/categories")), 0);
        QVERIFY(!runTask(std::move(running)));
        QVERIFY(restore.errorText().value_or(QString()).startsWith(
            QStringLiteral("1 change(s) on this device have not reached the server yet (categories 1).")));
        QTRY_COMPARE(rowsOf(QStringLiteral("name = 'Tea' AND isSynced = 1")), 1);
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/categories")), 1);
    }

    // An empty table is not filled from the server while a restore runs (the restore goes through:
    // nothing was written meanwhile); a load after it takes the server's rows.
    void aPullWaitsForTheRestore() {
        server.inServer([this](DevAccountServer& dev) {
            dev.store().insert(
                owner.id(), QStringLiteral("categories"),
                QJsonObject{{"name", "Spices"}, {"status", 1}, {"createdOn", "2026-02-01T10:00:00.000"}});
        });
        owner.serveBackup(QJsonObject{}, {}, 1000);
        SyncProvider restore(nullptr, owner.users());
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        CategoryProvider categories;
        runTask(categories.loadCategories());
        QCOMPARE(rowsOf(QStringLiteral("1")), 0);
        QVERIFY(!categories.error().has_value());
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/categories")), 0);
        QVERIFY2(runTask(std::move(running)), qPrintable(restore.errorText().value_or(QString())));
        runTask(categories.loadCategories());
        QCOMPARE(rowsOf(QStringLiteral("name = 'Spices' AND isSynced = 1")), 1);
    }

    // A first pull whose request was on its way when a restore began stores nothing of its answer,
    // which comes during the restore: the restore goes through (nothing was written meanwhile), and
    // the holder says nothing wrong.
    void aPullOnItsWayStoresNothingDuringTheRestore_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("table");
        QTest::newRow("the categories' list") << "/categories"
                                              << "categories";
        QTest::newRow("the dashboard's orders") << "/orders"
                                                << "orders";
        QTest::newRow("the shop's users") << "/auth/users"
                                          << "users";
        QTest::newRow("the shop's settings") << "/settings"
                                             << "settings";
    }

    void aPullOnItsWayStoresNothingDuringTheRestore() {
        QFETCH(QString, path);
        QFETCH(QString, table);
        server.inServer([this](DevAccountServer& dev) {
            dev.store().insert(
                owner.id(), QStringLiteral("categories"),
                QJsonObject{{"name", "Spices"}, {"status", 1}, {"createdOn", "2026-02-01T10:00:00.000"}});
            dev.store().insert(owner.id(), QStringLiteral("orders"),
                               QJsonObject{{"orderNumber", "ORD-1"},
                                           {"createdOn", "2026-02-01T10:00:00.000"},
                                           {"items", "[]"},
                                           {"subtotal", 80},
                                           {"totalAmount", 80},
                                           {"paymentMethod", "Cash"},
                                           {"status", "completed"}});
        });
        const qint64 before =
            SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
        // The server's answer comes once the restore has counted what waits, before its backup.
        HeldAnswer late;
        server.faults().set(QStringLiteral("GET"), path, late.onNext());
        owner.serveBackup(QJsonObject{});
        CategoryProvider categories;
        SalesDashboardProvider dashboard;
        UserAdministrationProvider users(owner.users());
        SettingsProvider settings;
        LogCapture log;
        QCoro::Task<void> loading = path == QLatin1String("/categories")   ? categories.loadCategories()
                                    : path == QLatin1String("/orders")     ? dashboard.loadDashboardData()
                                    : path == QLatin1String("/auth/users") ? users.loadUsers()
                                                                           : settings.loadSettings();
        QTRY_COMPARE(requestsTo(server.requests(), QStringLiteral("GET"), path), 1);
        SyncProvider restore(nullptr, owner.users());
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        late.release(server);
        runTask(std::move(loading));
        QVERIFY2(runTask(std::move(running)), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table),
                 before);
        QVERIFY(!categories.error().has_value());
        QVERIFY(!users.errorMessage().has_value());
        QVERIFY(!settings.errorMessage().has_value());
        QVERIFY(!log.mentions(QStringLiteral("Dashboard error")));
    }

    // Pushes go on until the restore counts what waits (its own push of this device's changes); from
    // then until its end they wait. Work that waits for the end runs once it has come, unless its
    // owner is gone.
    void theGateOpensAtTheRestoresEnd() {
        QVERIFY(!RestoreGate::restoring());
        QObject kept;
        auto* gone = new QObject;
        int ran = 0;
        int ranForGone = 0;
        {
            const RestoreGate::Restore running;
            QVERIFY(RestoreGate::restoring());
            {
                const RestoreGate::PushesGoOn own;
                QVERIFY(!RestoreGate::pushesWait());
            }
            QVERIFY(RestoreGate::pushesWait());
            RestoreGate::afterRestore(&kept, [&ran] { ++ran; });
            RestoreGate::afterRestore(gone, [&ranForGone] { ++ranForGone; });
            delete gone;
            QTest::qWait(20);
            QCOMPARE(ran, 0);
        }
        QVERIFY(!RestoreGate::restoring());
        QVERIFY(!RestoreGate::pushesWait());
        QTRY_COMPARE(ran, 1);
        QCOMPARE(ranForGone, 0);
        // With no restore running, the work runs at the next turn of the event loop.
        RestoreGate::afterRestore(&kept, [&ran] { ++ran; });
        QCOMPARE(ran, 1);
        QTRY_COMPARE(ran, 2);
    }

private:
    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    RestoringOwner owner{server, QStringLiteral("own")};
};

QTEST_GUILESS_MAIN(OwnWritesDuringRestoreTest)
#include "own_writes_during_restore_test.moc"
