#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
SQLite::Database& cacheDb() {
    return DatabaseService::instance().database();
}

qint64 countOfNotes() {
    return SqlRows::scalar(cacheDb(), QStringLiteral("SELECT COUNT(*) FROM notes"));
}
} // namespace

// Statements kept prepared between calls behave like fresh ones.
class StatementCacheTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        cacheDb().exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT UNIQUE)");
    }

    void aStatementIsReusedWithNewValues() {
        for (const char* text : {"a", "b", "c"}) {
            SqlRows::execute(cacheDb(), QStringLiteral("INSERT INTO notes (text) VALUES (?)"),
                             {QString::fromLatin1(text)});
        }
        QCOMPARE(countOfNotes(), 3);
        // Unbound after each use: a statement given fewer values does not keep the last ones.
        QCOMPARE(SqlRows::scalar(cacheDb(), QStringLiteral("SELECT COUNT(*) FROM notes WHERE text = ?"),
                                 {QStringLiteral("b")}),
                 1);
        QCOMPARE(SqlRows::scalar(cacheDb(), QStringLiteral("SELECT COUNT(*) FROM notes WHERE text = ?")), 0);
    }

    void aFailedStepLeavesTheStatementUsable() {
        const QString insert = QStringLiteral("INSERT INTO notes (text) VALUES (?)");
        SqlRows::execute(cacheDb(), insert, {QStringLiteral("a")});
        QVERIFY_THROWS_EXCEPTION(std::exception, SqlRows::execute(cacheDb(), insert, {QStringLiteral("a")}));
        SqlRows::execute(cacheDb(), insert, {QStringLiteral("b")});
        QCOMPARE(countOfNotes(), 2);
    }

    void aReadLeftHalfWayHoldsNothing() {
        SqlRows::execute(cacheDb(), QStringLiteral("INSERT INTO notes (text) VALUES ('a'), ('b')"));
        // queryOne reads one row of two; a statement left busy would keep the table from being dropped.
        QVERIFY(SqlRows::queryOne(cacheDb(), QStringLiteral("SELECT text FROM notes ORDER BY id")));
        cacheDb().exec("DROP TABLE notes");
    }

    void theSameTextInsideItsOwnUseGetsAStatementOfItsOwn() {
        StatementCache* cache = DatabaseService::instance().statementsFor(cacheDb());
        QVERIFY(cache != nullptr);
        SqlRows::execute(cacheDb(), QStringLiteral("INSERT INTO notes (text) VALUES ('a'), ('b')"));
        const StatementCache::Lease outer = cache->prepare("SELECT text FROM notes ORDER BY id");
        QVERIFY(outer->executeStep());
        const StatementCache::Lease inner = cache->prepare("SELECT text FROM notes ORDER BY id");
        QVERIFY(&*inner != &*outer);
        QVERIFY(inner->executeStep());
        QCOMPARE(outer->getColumn(0).getString(), std::string("a"));
        QVERIFY(outer->executeStep());
        QCOMPARE(outer->getColumn(0).getString(), std::string("b"));
    }

    void otherConnectionsAreNotCached() {
        SQLite::Database other(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        QCOMPARE(DatabaseService::instance().statementsFor(other), nullptr);
        SqlRows::execute(other, QStringLiteral("INSERT INTO notes (text) VALUES ('x')"));
        QCOMPARE(countOfNotes(), 1);
    }
};

QTEST_GUILESS_MAIN(StatementCacheTest)
#include "statement_cache_test.moc"
