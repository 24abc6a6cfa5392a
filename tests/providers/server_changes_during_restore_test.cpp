#include "providers/customer_provider.h"
#include "providers/employee_provider.h"
#include "providers/supplier_provider.h"
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/restore_gate.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/held_restore.h"
#include "support/remote_failures.h"
#include "support/restoring_owner.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonObject>
#include <QtTest>
#include <functional>

namespace {
const QString restoreRunning = QStringLiteral(
    "A restore of your data is running, so nothing was stored. Try again when it has finished.");

qint64 rowsOf(const QString& table, const QString& where = QStringLiteral("1"),
              const QVariantList& arguments = {}) {
    return SqlRows::scalar(
        DatabaseService::db(),
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(SqlRows::identifier(table), where), arguments);
}
} // namespace

// A change that begins with a call to the account server (a deletion of a row the server has, a
// change of password) is refused before that call while a restore runs, whether the restore is
// downloading or rebuilding the tables: the server would take it while the restored tables bring
// the row back. Once the restore has ended the same change goes.
class ServerChangesDuringRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        QVERIFY(owner.signIn());
    }

    void cleanup() { owner.signOut(); }

    void aDeletionIsRefusedBeforeItsServerCall_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("rebuilding");
        for (const char* table : {"customers", "suppliers", "employees"}) {
            QTest::addRow("%s, while the backup downloads", table) << QString::fromLatin1(table) << false;
            QTest::addRow("%s, while the tables are rebuilt", table) << QString::fromLatin1(table) << true;
        }
    }

    void aDeletionIsRefusedBeforeItsServerCall() {
        QFETCH(QString, table);
        QFETCH(bool, rebuilding);
        const qint64 serverId = putOnBothSides(table);
        const qint64 id = localIdOf(table, serverId);
        CustomerProvider customers;
        SupplierProvider suppliers;
        EmployeeProvider employees;
        const auto remove = [&]() -> std::pair<bool, QString> {
            if (table == QLatin1String("customers")) {
                return {runTask(customers.deleteCustomer(id)), customers.errorMessage().value_or(QString())};
            }
            if (table == QLatin1String("suppliers")) {
                return {runTask(suppliers.deleteSupplier(id)), suppliers.errorMessage().value_or(QString())};
            }
            return {runTask(employees.deleteEmployee(id)), employees.errorMessage().value_or(QString())};
        };
        const QString path = QStringLiteral("/%1/%2").arg(table).arg(serverId);

        duringRestore(rebuilding, [&] {
            const auto [deleted, error] = remove();
            QVERIFY(!deleted);
            QVERIFY2(error.endsWith(restoreRunning), qPrintable(error));
            QCOMPARE(requestsTo(server.requests(), QStringLiteral("DELETE"), path), 0);
            QCOMPARE(rowsOf(table, QStringLiteral("id = ?"), {id}), 1);
            QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
        });

        QCOMPARE(RestoreGate::refusal(), std::nullopt);
        QVERIFY(remove().first);
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("DELETE"), path), 1);
        QCOMPARE(rowsOf(table, QStringLiteral("id = ?"), {id}), 0);
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
    }

    // The server would take the new password while the rebuilt accounts keep the old one here.
    void aPasswordChangeIsRefusedBeforeItsServerCall_data() {
        QTest::addColumn<bool>("rebuilding");
        QTest::newRow("while the backup downloads") << false;
        QTest::newRow("while the tables are rebuilt") << true;
    }

    void aPasswordChangeIsRefusedBeforeItsServerCall() {
        QFETCH(bool, rebuilding);
        duringRestore(rebuilding, [&] {
            QVERIFY(!runTask(
                owner.users()->changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"))));
            QCOMPARE(owner.users()->errorMessage().value_or(QString()), restoreRunning);
            QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"),
                                QStringLiteral("/auth/change-password")),
                     0);
        });
        QVERIFY2(runTask(owner.users()->changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"))),
                 qPrintable(owner.users()->errorMessage().value_or(QString())));
        QCOMPARE(
            requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/auth/change-password")),
            1);
    }

    // A deletion whose server call is under way when a restore starts ends first: the restore counts
    // what waits to be sent only then, sees the deletion stored, and goes on.
    void aRestoreWaitsForADeletionUnderWay() {
        const qint64 serverId = putOnBothSides(QStringLiteral("customers"));
        const qint64 id = localIdOf(QStringLiteral("customers"), serverId);
        // The server deletes it; its answer is held until the restore has been seen waiting.
        HeldAnswer late;
        server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/customers/{id}"), late.on());
        CustomerProvider customers;
        QTRY_VERIFY(!customers.isLoading());
        QCoro::Task<bool> deletion = customers.deleteCustomer(id);
        QTRY_VERIFY(RestoreGate::changesUnderway());
        owner.serveBackup(QJsonObject{});
        SyncProvider restore(nullptr, owner.users());
        QCoro::Task<bool> restoring = restore.restoreFromCloud();
        // The server still holds the deletion: the restore has not gone on to the download.
        QTest::qWait(300);
        QCOMPARE(restore.progress(), QStringLiteral("Checking connection…"));
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/sync/full")), 0);
        late.release(server);
        QVERIFY(runTask(std::move(deletion)));
        QVERIFY2(runTask(std::move(restoring)), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(rowsOf(QStringLiteral("customers"), QStringLiteral("id = ?"), {id}), 0);
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("DELETE"), QStringLiteral("/customers/")), 1);
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/sync/full")), 1);
    }

private:
    // A row the server holds and this device holds as sent; answers its server id.
    qint64 putOnBothSides(const QString& table) {
        QJsonObject row{{"firstName", "Sana"},
                        {"lastName", "Ali"},
                        {"status", 1},
                        {"createdOn", "2026-02-01T10:00:00.000"}};
        if (table == QLatin1String("suppliers")) {
            row.insert(QStringLiteral("email"), QStringLiteral("mills@shop.test"));
        }
        if (table == QLatin1String("employees")) {
            row.insert(QStringLiteral("empCode"), QStringLiteral("E-1"));
        }
        qint64 serverId = 0;
        server.inServer([&](DevAccountServer& dev) {
            serverId = dev.store().insert(owner.id(), table, row).value(QStringLiteral("id")).toInteger();
        });
        row.insert(QStringLiteral("serverId"), serverId);
        row.insert(QStringLiteral("isSynced"), 1);
        SqlRows::insert(DatabaseService::db(), table, row.toVariantMap());
        return serverId;
    }

    static qint64 localIdOf(const QString& table, qint64 serverId) {
        return SqlRows::scalar(
            DatabaseService::db(),
            QStringLiteral("SELECT id FROM %1 WHERE serverId = ?").arg(SqlRows::identifier(table)),
            {serverId});
    }

    // Runs `during` while a restore rebuilds the tables, or downloads the backup, then lets the
    // restore end (it commits).
    void duringRestore(bool rebuilding, const std::function<void()>& during) {
        if (rebuilding) {
            const QString backup = env.path(QStringLiteral("backup.json"));
            HeldRestore::writeBackupOfOneCategory(backup);
            HeldRestore restore(backup, HeldRestore::End::commits);
            QVERIFY(restore.waitUntilHeld());
            during();
            restore.release();
            runTask(restore.running());
            return;
        }
        // The backup holds the signed-in account and nothing else: every other table stays.
        owner.serveBackup(QJsonObject{}, {}, 1500);
        SyncProvider restore(nullptr, owner.users());
        QCoro::Task<bool> running = restore.restoreFromCloud();
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        during();
        QVERIFY2(runTask(std::move(running)), qPrintable(restore.errorText().value_or(QString())));
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    RestoringOwner owner{server, QStringLiteral("gate")};
};

QTEST_GUILESS_MAIN(ServerChangesDuringRestoreTest)
#include "server_changes_during_restore_test.moc"
