/*
 * Tests the queue of deletions still owed to the server, and the rule that either deletes a row
 * there at once or puts it in that queue. The queue tests call the service directly. The rule
 * tests hand PendingDeleteRule::deleteRow one callback in the server's place and one that deletes
 * a local row, then compare the returned flag, the recorded calls, the table and the queue. The
 * database and ServerSide's static fields outlive a single test, so init resets both before each
 * test and each data row.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalPendingDeleteService& queue() {
    return LocalPendingDeleteService::instance();
}

// What the fake server deletion was asked, and how it answers.
struct ServerSide {
    static inline QStringList calls;
    static inline bool fails = false;

    // The call is recorded before the failure is thrown, so a failed attempt still counts as
    // asked: "known, server fails" expects one call and a queued entry. The exception is kept in
    // the task and reaches whoever awaits it.
    static QCoro::Task<void> deleteRow(QString token, qint64 serverId) {
        calls.append(token + QLatin1Char(':') + QString::number(serverId));
        if (fails) {
            throw TransportError(QStringLiteral("Cannot reach the server"));
        }
        // Makes the function a coroutine; without it the body would be a plain function that
        // returns no task.
        co_return;
    }
};

// A row that may carry a server id; which table does not matter to the rule.
qint64 storeRow(const QVariant& serverId) {
    return SqlRows::insert(DatabaseService::instance().database(), QStringLiteral("categories"),
                           RowMap{{QStringLiteral("name"), QStringLiteral("Row %1").arg(serverId.toString())},
                                  {QStringLiteral("serverId"), serverId},
                                  {QStringLiteral("status"), 1},
                                  {QStringLiteral("createdOn"), IsoDateTime::now()}});
}

bool rowExists(qint64 id) {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM categories WHERE id = ?"), {id}) == 1;
}
} // namespace

class LocalPendingDeleteServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        env.resetDatabase();
        // Without this, the call left by "known, online, deleted there" would be counted in
        // "known, offline", which expects none.
        ServerSide::calls.clear();
        ServerSide::fails = false;
    }

    void queueKeepsItsOrderAndDuplicates() {
        QVERIFY(queue().getAll().isEmpty());
        const QString before = IsoDateTime::now();
        const qint64 first = queue().add(QStringLiteral("product"), 41);
        queue().add(QStringLiteral("customer"), 7);
        // The same entity and server id as the first entry: the queue keeps both and does not
        // merge them.
        queue().add(QStringLiteral("product"), 41);
        const QList<PendingDelete> all = queue().getAll();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0).id, first);
        QCOMPARE(all.at(0).entity, QStringLiteral("product"));
        QCOMPARE(all.at(0).serverId, 41);
        QCOMPARE(all.at(1).entity, QStringLiteral("customer"));
        QCOMPARE(all.at(2).serverId, 41);
        QVERIFY(all.at(0).id < all.at(1).id && all.at(1).id < all.at(2).id);
        // Compared as text, which follows time because the ISO form puts the largest unit first.
        QVERIFY(all.at(0).createdOn >= before);
        QCOMPARE(IsoDateTime::normalize(all.at(0).createdOn), all.at(0).createdOn);
        QCOMPARE(all.at(0).toMap().keys(), (QStringList{QStringLiteral("createdOn"), QStringLiteral("entity"),
                                                        QStringLiteral("id"), QStringLiteral("serverId")}));
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 3);

        queue().remove(first);
        // No entry has this id, and removing it is no error. Two entries stay, the second product
        // 41 among them, so removal goes by entry id and not by what the entry names.
        queue().remove(first + 100);
        QCOMPARE(queue().getAll().size(), 2);
        QCOMPARE(queue().getAll().last().serverId, 41);
    }

    void serverIdsAreFoundByEntity() {
        queue().add(QStringLiteral("sim"), 4);
        // Shares its beginning with "sim" but must not be found under it: the match is on the
        // whole entity name.
        queue().add(QStringLiteral("sim_package"), 5);
        queue().add(QStringLiteral("sim"), 6);
        QCOMPARE(queue().serverIdsQueuedFor(QStringLiteral("sim")), (QSet<qint64>{4, 6}));
        QCOMPARE(queue().serverIdsQueuedFor(QStringLiteral("digital_account")), QSet<qint64>());
    }

    void queueingRule_data() {
        QTest::addColumn<QVariant>("serverId");
        QTest::addColumn<bool>("signedInOnline");
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<bool>("serverAsked");
        QTest::addColumn<bool>("queued");
        // Without a server id there is nothing to delete on the server, so the row is neither sent
        // nor queued, signed in or not.
        QTest::newRow("never sent, online") << QVariant() << true << false << false << false;
        QTest::newRow("never sent, offline") << QVariant() << false << false << false << false;
        QTest::newRow("known, online, deleted there") << QVariant(41) << true << false << true << false;
        QTest::newRow("known, offline") << QVariant(41) << false << false << false << true;
        QTest::newRow("known, server fails") << QVariant(41) << true << true << true << true;
    }

    void queueingRule() {
        QFETCH(QVariant, serverId);
        QFETCH(bool, signedInOnline);
        QFETCH(bool, serverFails);
        QFETCH(bool, serverAsked);
        QFETCH(bool, queued);
        ServerSide::fails = serverFails;
        const qint64 id = storeRow(serverId);
        const std::optional<qint64> knownId =
            serverId.isValid() ? std::optional<qint64>(serverId.toLongLong()) : std::nullopt;
        const std::optional<QString> token =
            signedInOnline ? std::optional<QString>(QStringLiteral("t0ken")) : std::nullopt;

        // The first callback dereferences knownId, so the rule may call it only when a server id
        // exists. The flag returned tells whether the deletion was queued.
        const bool result = runTask(PendingDeleteRule::deleteRow(
            QStringLiteral("product"), knownId, token,
            [knownId](QString t) { return ServerSide::deleteRow(t, *knownId); },
            [id] {
                SqlRows::execute(DatabaseService::instance().database(),
                                 QStringLiteral("DELETE FROM categories WHERE id = ?"), {id});
            }));

        QCOMPARE(result, queued);
        QCOMPARE(ServerSide::calls.size(), serverAsked ? 1 : 0);
        if (serverAsked) {
            QCOMPARE(ServerSide::calls.first(), QStringLiteral("t0ken:41"));
        }
        // The local row goes in each case, even when the server could not be reached.
        QVERIFY(!rowExists(id));
        const QList<PendingDelete> all = queue().getAll();
        QCOMPARE(all.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(all.first().entity, QStringLiteral("product"));
            QCOMPARE(all.first().serverId, 41);
        }
    }

    void failedLocalDeleteTakesTheQueuedEntryBack() {
        const qint64 id = storeRow(41);
        // With no token the server callback is not needed, hence nullptr. The local delete throws,
        // so the row stays; an entry left in the queue would later delete on the server a product
        // that still exists here.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            runTask(PendingDeleteRule::deleteRow(QStringLiteral("product"), 41, std::nullopt, nullptr, [] {
                throw AppError(QStringLiteral("Delete product failed: disk full"));
            })));
        QVERIFY(rowExists(id));
        QVERIFY(queue().getAll().isEmpty());
    }

    void databaseErrorsReachTheCaller() {
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("DROP TABLE pending_deletes"));
        QVERIFY_THROWS_EXCEPTION(std::exception, queue().add(QStringLiteral("product"), 1));
        QVERIFY_THROWS_EXCEPTION(std::exception, queue().getAll());
        QVERIFY_THROWS_EXCEPTION(std::exception, queue().remove(1));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalPendingDeleteServiceTest)
#include "local_pending_delete_service_test.moc"
