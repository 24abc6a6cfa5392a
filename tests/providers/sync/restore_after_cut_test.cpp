#include "core/network/server_answer_monitor.h"
#include "core/network/server_reachability.h"
#include "providers/sync/sync_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/restoring_owner.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
QJsonArray categoryRows(int count) {
    QJsonArray rows;
    for (int i = 1; i <= count; ++i) {
        rows.append(QJsonObject{{"id", 700 + i},
                                {"name", QStringLiteral("Backed up %1").arg(i)},
                                {"status", 1},
                                {"createdOn", "2026-01-02T09:00:00.000"}});
    }
    return rows;
}
} // namespace

// On a computer whose system cannot say whether the network is up, the account server's answers say
// it. A download cut short came from a server that answered: the restore tried right after it goes to
// the server, and is not told there is no connection.
class RestoreAfterCutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(new ServerAnswerMonitor); }

    void init() {
        env.resetDatabase();
        ServerReachability::instance().recordAnswer();
        QVERIFY(owner.signIn());
    }

    void cleanup() { owner.signOut(); }

    // Cut among its rows or after its last byte but one, with or without an answer before it: the
    // cut restore changes nothing, and the one asked at once after it restores the backup.
    void theRestoreAfterACutReachesTheServer_data() {
        QTest::addColumn<bool>("amongTheRows");
        QTest::addColumn<bool>("lookFirst"); // the sign-in's offer looked at the backup first
        QTest::newRow("cut among the rows") << true << false;
        QTest::newRow("cut one byte short") << false << false;
        QTest::newRow("the offer's look cut, then a restore") << true << true;
    }

    void theRestoreAfterACutReachesTheServer() {
        QFETCH(bool, amongTheRows);
        QFETCH(bool, lookFirst);
        // The server keeps the shop's categories: its own answer, once the cut one is past, holds them.
        server.inServer([this](DevAccountServer& dev) {
            for (const QJsonValue& row : categoryRows(3)) {
                QJsonObject kept = row.toObject();
                kept.remove(QStringLiteral("id"));
                dev.store().insert(owner.id(), QStringLiteral("categories"), kept);
            }
        });
        const QJsonObject body{
            {"success", true}, {"users", QJsonArray{owner.account()}}, {"data", QJsonObject{{"categories", categoryRows(3)}}}};
        const QByteArray backup = QJsonDocument(body).toJson(QJsonDocument::Compact);
        DevFault cut = fault(200, backup);
        cut.cutShortAfter = amongTheRows ? backup.indexOf("Backed up 2") : backup.size() - 1;
        cut.times = 1;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), cut);

        SyncProvider restore(nullptr, owner.users());
        if (lookFirst) {
            QVERIFY(!runTask(restore.backupHoldsBusinessRows()));
            QCOMPARE(restore.lookError().value_or(QString()), QStringLiteral("The download was cut short."));
        } else {
            QVERIFY(!runTask(restore.restoreFromCloud()));
            QCOMPARE(restore.errorText().value_or(QString()), QString::fromUtf8(SyncProvider::cutShortMessage));
        }
        QCOMPARE(count(QStringLiteral("categories")), 0);
        QVERIFY(ConnectivityMonitor::instance().isConnected());

        // At once: the server answers the whole backup this time.
        server.clearRequests();
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/sync/full")), 1);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories")), 3);
        QCOMPARE(count(QStringLiteral("categories WHERE name LIKE 'Backed up %'")), 3);
    }

    // The neighbour: a server that does not answer at all still turns the restore away offline.
    void aServerThatDoesNotAnswerIsStillNoConnection() {
        ServerReachability::instance().recordNoAnswer();
        SyncProvider restore(nullptr, owner.users());
        QVERIFY(!runTask(restore.restoreFromCloud()));
        QCOMPARE(restore.errorText().value_or(QString()), QString::fromUtf8(SyncProvider::noConnectionMessage));
        ServerReachability::instance().recordAnswer();
    }

private:
    static qint64 count(const QString& table) {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
    }

    TestEnvironment env;
    DevServerFixture server;
    RestoringOwner owner{server, QStringLiteral("cut")};
};

QTEST_GUILESS_MAIN(RestoreAfterCutTest)
#include "restore_after_cut_test.moc"
