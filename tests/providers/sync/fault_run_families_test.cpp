#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/fault_families.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {
// The family's rows here, as "FROM ..." of a query.
QString rowsHere(const FaultFamily& family) {
    return QStringLiteral(" FROM ") + family.table +
           (family.only.isEmpty() ? QString() : QStringLiteral(" WHERE ") + family.only);
}

qint64 lowestId(const FaultFamily& family) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id)") + rowsHere(family));
}
} // namespace

// Every synchronised family through a day of faults: its first create's answer is lost and the row is
// edited after it, rows are deleted, and a third of the requests fail (answered after the request gave
// up, answered 5xx, or the connection closed after the server's work). After a clean run every local
// row is on the server exactly once with its local content, nothing deleted here is left there, and
// nothing waits.
class FaultRunFamiliesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        owner = server.createAccount(QStringLiteral("families%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void cleanup() {
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
    }

    void everyRowOnceWithItsContent_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<quint32>("seed");
        for (const QString& family : FaultFamily::names()) {
            for (const quint32 seed : {5u, 19u}) {
                QTest::addRow("%s, seed %u", qPrintable(family), seed) << family << seed;
            }
        }
    }

    void everyRowOnceWithItsContent() {
        QFETCH(QString, family);
        QFETCH(quint32, seed);
        const FaultFamily rows = FaultFamily::named(family);
        QVERIFY2(!rows.table.isEmpty(), qPrintable(family));
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        if (rows.signIn) {
            rows.signIn(providers, server, owner.id);
        }
        if (rows.prepare) {
            rows.prepare(providers);
            runTask(manager.flush());
            QCOMPARE(manager.pendingCount(), 0);
        }

        // The first create is carried out after the client gave up waiting for its answer; the row
        // is edited after it. (A connection closed before the answer is sent again at once by the
        // network layer, so that its answer is not lost.)
        ApiClient::setTimeLimit(std::chrono::milliseconds(250));
        DevFault late;
        late.delayMs = 400;
        late.times = 1;
        server.faults().set(QStringLiteral("POST"), rows.createRoute, late);
        rows.add(providers, 0);
        QTest::qWait(late.delayMs);
        const qint64 first = lowestId(rows);
        if (rows.edit) {
            rows.edit(providers, first);
        }

        late.times = -1;
        DevFault failing;
        failing.status = 503;
        DevFault dropped;
        dropped.dropAfterWrite = true;
        server.faults().setRandomShare(seed, 1.0 / 3.0, {late, failing, dropped});
        for (int i = 1; i < 4; ++i) {
            rows.add(providers, i);
        }
        runTask(manager.flush());
        if (rows.remove) {
            rows.remove(providers, first + 1);
        }
        runTask(manager.flush());

        QTest::qWait(late.delayMs * 3);
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        runTask(manager.flush());
        runTask(manager.flush());

        QCOMPARE(manager.pendingCount(), 0);
        compareWithServer(rows);
    }

private:
    // Every local row once on the server under its server id with the compared field as here, and
    // nothing else there.
    void compareWithServer(const FaultFamily& family) {
        const QJsonArray serverRows = family.serverRows ? family.serverRows(server, owner.id)
                                                        : server.inServerRows(owner.id, family.collection);
        const QList<RowMap> local =
            SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT *") + rowsHere(family));
        if (family.single) {
            QCOMPARE(local.size(), 1);
            QCOMPARE(serverRows.size(), 1);
            QCOMPARE(serverRows.first().toObject().value(family.compared).toVariant().toString(),
                     local.first().value(family.compared).toString());
            return;
        }
        QHash<qint64, QJsonObject> there;
        for (const QJsonValue& row : serverRows) {
            there.insert(row.toObject().value(QStringLiteral("id")).toInteger(), row.toObject());
        }
        QSet<qint64> here;
        for (const RowMap& row : local) {
            QVERIFY2(!row.value(QStringLiteral("serverId")).isNull(),
                     qPrintable(family.table + " row without server id"));
            const qint64 serverId = row.value(QStringLiteral("serverId")).toLongLong();
            here.insert(serverId);
            QVERIFY2(there.contains(serverId), qPrintable(family.table + " row missing on the server"));
            if (!family.compared.isEmpty()) {
                QCOMPARE(there.value(serverId).value(family.compared).toVariant().toString(),
                         family.localValue ? family.localValue(row) : row.value(family.compared).toString());
            }
        }
        QCOMPARE(here.size(), local.size()); // no two local rows on one server row
        QCOMPARE(QSet<qint64>(there.keyBegin(), there.keyEnd()), here);
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(FaultRunFamiliesTest)
#include "fault_run_families_test.moc"
