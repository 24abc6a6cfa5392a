#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
SQLite::Database& cachedDb() {
    return DatabaseService::instance().database();
}

void makeNumbers(SQLite::Database& db, int count) {
    db.exec("CREATE TABLE IF NOT EXISTS numbers (n INTEGER PRIMARY KEY, label TEXT UNIQUE)");
    for (int n = 1; n <= count; ++n) {
        SqlRows::execute(db, QStringLiteral("INSERT INTO numbers (n, label) VALUES (?, ?)"),
                         {n, QStringLiteral("n%1").arg(n)});
    }
}
} // namespace

// The shared connection keeps its prepared statements between calls. These are the ways a kept
// statement could carry something from one use into the next.
class StatementCacheTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    // A value bound for one use is not there for the next use of the same text.
    void valuesDoNotCarryOver() {
        const QString sql = QStringLiteral("SELECT ? AS a, ? AS b");
        QCOMPARE(SqlRows::queryOne(cachedDb(), sql, {1, 2})->value(QStringLiteral("b")).toLongLong(), 2);
        const RowMap second = *SqlRows::queryOne(cachedDb(), sql, {3});
        QCOMPARE(second.value(QStringLiteral("a")).toLongLong(), 3);
        QVERIFY(!second.value(QStringLiteral("b")).isValid());
    }

    // The same query run while its rows are still being walked gets a statement of its own.
    void sameQueryInsideItsOwnWalk() {
        makeNumbers(cachedDb(), 3);
        const QString sql = QStringLiteral("SELECT n FROM numbers WHERE n >= ? ORDER BY n");
        RowCursor outer(cachedDb(), sql, {1});
        QStringList seen;
        while (outer.next()) {
            const qint64 n = outer.value(QStringLiteral("n")).toLongLong();
            const QList<RowMap> inner = SqlRows::query(cachedDb(), sql, {n});
            seen.append(QStringLiteral("%1:%2").arg(n).arg(inner.size()));
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("1:3"), QStringLiteral("2:2"), QStringLiteral("3:1")}));
        // Both statements are back: the text runs again from its first row.
        QCOMPARE(SqlRows::query(cachedDb(), sql, {2}).size(), 2);
    }

    // A walk given up after its first row, and a write that failed, both leave the connection free:
    // another connection can write to the file at once.
    void aStatementGivesUpItsLockWhenDone() {
        makeNumbers(cachedDb(), 3);
        {
            RowCursor cursor(cachedDb(), QStringLiteral("SELECT n FROM numbers ORDER BY n"));
            QVERIFY(cursor.next());
        }
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            SqlRows::execute(cachedDb(), QStringLiteral("INSERT INTO numbers (n, label) VALUES (?, ?)"),
                             {10, QStringLiteral("n1")}));
        SQLite::Database other(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        other.setBusyTimeout(0);
        QCOMPARE(other.exec("INSERT INTO numbers (n, label) VALUES (20, 'n20')"), 1);
        // The statement that failed works again with good values.
        QCOMPARE(SqlRows::execute(cachedDb(), QStringLiteral("INSERT INTO numbers (n, label) VALUES (?, ?)"),
                                  {10, QStringLiteral("n10")}),
                 1);
        QCOMPARE(SqlRows::scalar(cachedDb(), QStringLiteral("SELECT COUNT(*) FROM numbers")), 5);
    }

    // Statements kept for one file never answer for another: closing the connection drops them.
    void anotherFileIsReadAfresh() {
        makeNumbers(cachedDb(), 2);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM numbers");
        QCOMPARE(SqlRows::scalar(cachedDb(), sql), 2);

        const QString otherPath = env.path(QStringLiteral("other.db"));
        DatabaseService::instance().setDatabasePath(otherPath);
        makeNumbers(cachedDb(), 5);
        QCOMPARE(SqlRows::scalar(cachedDb(), sql), 5);

        DatabaseService::instance().closeDatabase();
        QCOMPARE(SqlRows::scalar(cachedDb(), sql), 5);
        DatabaseService::instance().setDatabasePath(env.databasePath());
        QCOMPARE(SqlRows::scalar(cachedDb(), sql), 2);
    }

    // A kept "SELECT *" reads the columns as the table has them now, after the table was made
    // again with its columns in another order and one more.
    void aChangedTableIsReadAsItIsNow() {
        makeNumbers(cachedDb(), 2);
        const QString sql = QStringLiteral("SELECT * FROM numbers WHERE n = ?");
        auto readRow = [&sql](qint64 n) {
            RowCursor cursor(cachedDb(), sql, {n});
            return cursor.next() ? cursor.row() : RowMap();
        };
        QCOMPARE(readRow(2).value(QStringLiteral("label")).toString(), QStringLiteral("n2"));

        cachedDb().exec("DROP TABLE numbers");
        cachedDb().exec("CREATE TABLE numbers (label TEXT, note TEXT, n INTEGER PRIMARY KEY)");
        cachedDb().exec("INSERT INTO numbers VALUES ('two', 'new', 2)");
        RowCursor cursor(cachedDb(), sql, {2});
        QVERIFY(cursor.next());
        QCOMPARE(cursor.value(QStringLiteral("label")).toString(), QStringLiteral("two"));
        QCOMPARE(cursor.value(QStringLiteral("n")).toLongLong(), 2);
        QCOMPARE(cursor.value(QStringLiteral("note")).toString(), QStringLiteral("new"));
    }

    // A connection of its own (a tool's, say) prepares afresh and works the same.
    void anotherConnectionWorksWithoutACache() {
        makeNumbers(cachedDb(), 2);
        SQLite::Database other(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        const QString sql = QStringLiteral("SELECT label FROM numbers WHERE n = ?");
        QCOMPARE(SqlRows::queryOne(other, sql, {2})->value(QStringLiteral("label")).toString(),
                 QStringLiteral("n2"));
        QCOMPARE(SqlRows::queryOne(cachedDb(), sql, {1})->value(QStringLiteral("label")).toString(),
                 QStringLiteral("n1"));
        QCOMPARE(SqlRows::queryOne(other, sql, {1})->value(QStringLiteral("label")).toString(),
                 QStringLiteral("n1"));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(StatementCacheTest)
#include "statement_cache_test.moc"
