#include "services/database/commit_watch.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

// What the watch said from inside the last commit, and whether that commit is refused.
std::optional<std::optional<quint64>> settledInsideCommit;
bool refuseCommit = false;

int lookInsideCommit(void*) {
    settledInsideCommit = CommitWatch::settled();
    return refuseCommit ? 1 : 0;
}

std::unique_ptr<SQLite::Database> openWatched(const QString& path) {
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    CommitWatch::watch(db->getHandle());
    CommitWatch::alsoOnCommit(db->getHandle(), &lookInsideCommit, nullptr);
    db->exec("PRAGMA journal_mode = WAL");
    return db;
}

} // namespace

// Two reads on two connections are of the same state of the file when no commit was under way
// before both began and none began until both ended: the watch must never say "settled" while a
// commit may still become visible, and must not stay unsettled once every commit ended.
class CommitWatchTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<SQLite::Database> db;

private slots:
    void init() {
        settledInsideCommit.reset();
        refuseCommit = false;
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("watched.db"));
        QFile::remove(path);
        db = openWatched(path);
        db->exec("CREATE TABLE IF NOT EXISTS t (x INTEGER)");
        settledInsideCommit.reset();
    }
    void cleanup() { db.reset(); }

    // Reads, and a transaction rolled back before it committed, are no commit: what was settled
    // stays so.
    void readsAndRollbacksChangeNothing() {
        const std::optional<quint64> before = CommitWatch::settled();
        QVERIFY(before);
        db->execAndGet("SELECT COUNT(*) FROM t");
        db->exec("BEGIN");
        db->exec("INSERT INTO t VALUES (1)");
        db->exec("ROLLBACK");
        QVERIFY(!settledInsideCommit);
        QCOMPARE(CommitWatch::settled(), before);
        QVERIFY(CommitWatch::noCommitSince(*before));
    }

    void aCommitIsUnderWayUntilItEnds_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one statement's own") << QStringList{"INSERT INTO t VALUES (1)"} << false;
        QTest::newRow("a transaction's") << QStringList{"BEGIN", "INSERT INTO t VALUES (1)", "COMMIT"} << false;
        QTest::newRow("a transaction that changed nothing") << QStringList{"BEGIN IMMEDIATE", "COMMIT"} << false;
        QTest::newRow("of a temporary table alone")
            << QStringList{"CREATE TEMP TABLE scratch (x)", "INSERT INTO scratch VALUES (1)"} << false;
        // A rollback told before the commit would let the next commit under way look settled.
        QTest::newRow("after a rollback")
            << QStringList{"BEGIN", "INSERT INTO t VALUES (1)", "ROLLBACK", "INSERT INTO t VALUES (2)"} << false;
        QTest::newRow("refused inside the commit") << QStringList{"INSERT INTO t VALUES (1)"} << true;
    }

    void aCommitIsUnderWayUntilItEnds() {
        QFETCH(QStringList, statements);
        QFETCH(bool, refused);
        const std::optional<quint64> before = CommitWatch::settled();
        QVERIFY(before);
        refuseCommit = refused;
        for (const QString& statement : statements) {
            try {
                db->exec(statement.toStdString());
            } catch (const SQLite::Exception& error) {
                QVERIFY2(refused, error.what());
            }
        }
        QVERIFY(settledInsideCommit);
        QCOMPARE(*settledInsideCommit, std::nullopt);
        const std::optional<quint64> after = CommitWatch::settled();
        QVERIFY(after);
        QVERIFY(*after > *before);
        QVERIFY(!CommitWatch::noCommitSince(*before));
        QVERIFY(CommitWatch::noCommitSince(*after));
    }

    // A commit made when a statement is reset before its last row, on a connection then closed:
    // the watch is settled again once the connection is gone.
    void aCommitAtAResetEndsAtTheLatestWithItsConnection() {
        const std::optional<quint64> before = CommitWatch::settled();
        QVERIFY(before);
        {
            SQLite::Statement inserting(*db, "INSERT INTO t VALUES (1), (2) RETURNING x");
            QVERIFY(inserting.executeStep());
            inserting.reset();
        }
        QVERIFY(settledInsideCommit);
        QCOMPARE(*settledInsideCommit, std::nullopt);
        db.reset();
        const std::optional<quint64> after = CommitWatch::settled();
        QVERIFY(after);
        QVERIFY(*after > *before);
        SQLite::Database check(path.toStdString());
        QCOMPARE(check.execAndGet("SELECT COUNT(*) FROM t").getInt(), 2);
    }

    // Commits on two connections of the file: each is counted.
    void commitsOfTwoConnections() {
        std::unique_ptr<SQLite::Database> other = openWatched(path);
        const std::optional<quint64> before = CommitWatch::settled();
        QVERIFY(before);
        db->exec("INSERT INTO t VALUES (1)");
        other->exec("INSERT INTO t VALUES (2)");
        const std::optional<quint64> after = CommitWatch::settled();
        QVERIFY(after);
        QCOMPARE(*after, *before + 2);
    }
};

QTEST_GUILESS_MAIN(CommitWatchTest)
#include "commit_watch_test.moc"
