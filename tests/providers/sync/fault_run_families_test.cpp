#include "core/network/api_client.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/fault_families.h"
#include "support/fault_run_shop.h"
#include "support/held_answer.h"
#include "support/run_task.h"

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
    void initTestCase() { shop.install(); }
    void init() { shop.startCase(); }
    void cleanup() { shop.endCase(); }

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
        prepareFamily(rows, providers);
        QVERIFY(!QTest::currentTestFailed());

        // The first create's answer is lost; the row is edited after it.
        const qint64 first = addWithItsAnswerLost(rows, providers);
        if (rows.edit) {
            rows.edit(providers, first);
        }

        shop.failRandomly(seed);
        for (int i = 1; i < 4; ++i) {
            rows.add(providers, i);
        }
        runTask(manager.flush());
        if (rows.remove) {
            rows.remove(providers, first + 1);
        }
        runTask(manager.flush());

        shop.recover(manager);

        QCOMPARE(manager.pendingCount(), 0);
        compareWithServer(rows);
    }

    // A row edited here while the answer to its create was lost goes in the next run as it is now:
    // the create is sent again under its key, and the edit follows it in the same run.
    void anEditAfterALostAnswerGoesInOneRun_data() {
        QTest::addColumn<QString>("family");
        for (const QString& family : FaultFamily::names()) {
            if (FaultFamily::named(family).edit) {
                QTest::addRow("%s", qPrintable(family)) << family;
            }
        }
    }

    void anEditAfterALostAnswerGoesInOneRun() {
        QFETCH(QString, family);
        const FaultFamily rows = FaultFamily::named(family);
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        prepareFamily(rows, providers);
        QVERIFY(!QTest::currentTestFailed());
        rows.edit(providers, addWithItsAnswerLost(rows, providers));

        runTask(manager.flush());
        QCOMPARE(manager.pendingCount(), 0);
        compareWithServer(rows);
    }

    // A product deleted here after the answer to its create was lost: the next run withdraws the
    // server's copy, and the product's label, which waited for the product, is never sent.
    void aDeletedProductsLabelIsNotSent() {
        SettingsProvider settings;
        AppProviders providers(&settings);
        SyncManager& manager = providers.syncManager();
        const FaultFamily products = FaultFamily::named(QStringLiteral("products"));
        const qint64 tea = addWithItsAnswerLost(products, providers);
        runTask(providers.barcode().generateForProduct(*providers.product().productWithId(tea),
                                                       QStringLiteral("8900001")));
        QVERIFY(runTask(providers.product().deleteProduct(tea)));

        runTask(manager.flush());
        QCOMPARE(manager.pendingCount(), 0);
        QCOMPARE(shop.server().inServerRows(shop.owner().id, QStringLiteral("products")).size(), 0);
        QCOMPARE(shop.server().inServerRows(shop.owner().id, QStringLiteral("generated_barcodes")).size(), 0);
    }

private:
    // Signs the family's user in and stores what its rows need first, all sent while the server is
    // whole.
    void prepareFamily(const FaultFamily& rows, AppProviders& providers) {
        if (rows.signIn) {
            rows.signIn(providers, shop.server(), shop.owner().id);
        }
        if (rows.prepare) {
            rows.prepare(providers);
            runTask(providers.syncManager().flush());
            QCOMPARE(providers.syncManager().pendingCount(), 0);
        }
    }

    // Adds the family's first row, whose create is carried out and its answer held until the client
    // gave up waiting for it (a connection closed before the answer is sent again at once by the
    // network layer, so that its answer is not lost); then the server answers in time again. Answers
    // the row's id.
    qint64 addWithItsAnswerLost(const FaultFamily& rows, AppProviders& providers) {
        ApiClient::setTimeLimit(std::chrono::milliseconds(250));
        HeldAnswer late;
        shop.server().faults().set(QStringLiteral("POST"), rows.createRoute, late.onNext());
        rows.add(providers, 0);
        late.release(shop.server());
        shop.server().faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        return lowestId(rows);
    }

    // Every local row once on the server under its server id with the compared field as here, and
    // nothing else there.
    void compareWithServer(const FaultFamily& family) {
        const QJsonArray serverRows = family.serverRows
                                          ? family.serverRows(shop.server(), shop.owner().id)
                                          : shop.server().inServerRows(shop.owner().id, family.collection);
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

    FaultRunShop shop{QStringLiteral("families")};
};

QTEST_GUILESS_MAIN(FaultRunFamiliesTest)
#include "fault_run_families_test.moc"
