/*
 * Runs SqlRows::insertAll against a real SQLite table and checks what it stores, first for rows
 * whose columns differ and then for rows that clash on a UNIQUE column. Each test starts from an
 * empty table made in init, passes a list of RowMaps to insertAll, and reads the result back with
 * query or scalar. All of this has to use the same connection, because a TEMP table is visible
 * only to the connection that made it.
 */
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

class SqlRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each of its data rows. The
    // plain CREATE would fail if the table were still there, so the reset has to come first.
    void init() {
        env.resetDatabase();
        // The default on b tells a column that was left out ('none') from one bound to null. Rows
        // may leave out c freely, since SQLite lets many NULLs stand in a UNIQUE column.
        DatabaseService::instance().database().exec("CREATE TEMP TABLE batch (id INTEGER PRIMARY KEY "
                                                    "AUTOINCREMENT, a INTEGER, b TEXT DEFAULT 'none', "
                                                    "c TEXT UNIQUE)");
    }

    // One statement serves a run of rows with the same columns; a row with other columns gets its
    // own, and every value still lands in its own column.
    void insertAllFollowsTheColumnsOfEachRow() {
        SQLite::Database& db = DatabaseService::instance().database();
        // The column sets run a+b, a+b, a, b+c, a+b, so the set changes three times and finally
        // returns to the first one. The third row leaves b out, while the last gives it as null.
        const QList<RowMap> rows{
            {{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("one")}},
            {{QStringLiteral("a"), 2}, {QStringLiteral("b"), QStringLiteral("two")}},
            {{QStringLiteral("a"), 3}},
            {{QStringLiteral("b"), QStringLiteral("four")}, {QStringLiteral("c"), QStringLiteral("x")}},
            {{QStringLiteral("a"), 5}, {QStringLiteral("b"), QVariant()}}};
        const QList<qint64> ids = SqlRows::insertAll(db, QStringLiteral("batch"), rows);
        // One id comes back for each row, in the order of the rows; they count from 1 because the
        // table is new.
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5}));
        QStringList stored;
        for (const RowMap& row :
             SqlRows::query(db, QStringLiteral("SELECT a, b, c FROM batch ORDER BY id"))) {
            // A NULL reads as an empty text here, so the left-out b shows as "3|none|" and the b
            // given as null as "5||".
            stored.append(QStringLiteral("%1|%2|%3")
                              .arg(row.value(QStringLiteral("a")).toString(),
                                   row.value(QStringLiteral("b")).toString(),
                                   row.value(QStringLiteral("c")).toString()));
        }
        QCOMPARE(stored,
                 (QStringList{QStringLiteral("1|one|"), QStringLiteral("2|two|"), QStringLiteral("3|none|"),
                              QStringLiteral("|four|x"), QStringLiteral("5||")}));
    }

    void insertAllRaisesAtTheFirstRefusedRow_data() {
        QTest::addColumn<int>("conflict");
        // A count of -1 marks the case where insertAll must throw; otherwise it is the number of
        // rows the table must hold.
        QTest::addColumn<qint64>("rowsAfter");
        QTest::newRow("plain insert: refused") << static_cast<int>(SqlRows::Conflict::None) << qint64(-1);
        // Three rows go in and the second clashes with the first. Replace removes the first and
        // keeps the second and third; Ignore keeps the first and third. Both leave 2.
        QTest::newRow("replace: the later row wins")
            << static_cast<int>(SqlRows::Conflict::Replace) << qint64(2);
        QTest::newRow("ignore: the later row is dropped")
            << static_cast<int>(SqlRows::Conflict::Ignore) << qint64(2);
    }

    void insertAllRaisesAtTheFirstRefusedRow() {
        QFETCH(int, conflict);
        QFETCH(qint64, rowsAfter);
        SQLite::Database& db = DatabaseService::instance().database();
        const QList<RowMap> rows{{{QStringLiteral("a"), 1}, {QStringLiteral("c"), QStringLiteral("same")}},
                                 {{QStringLiteral("a"), 2}, {QStringLiteral("c"), QStringLiteral("same")}},
                                 {{QStringLiteral("a"), 3}, {QStringLiteral("c"), QStringLiteral("other")}}};
        // After the throw, the list of stored a values is just 1; had the third row been written
        // too, it would be 1,3.
        if (rowsAfter < 0) {
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     SqlRows::insertAll(db, QStringLiteral("batch"), rows,
                                                        static_cast<SqlRows::Conflict>(conflict)));
            // The row before the refused one stays for the caller's transaction to undo; the one after
            // was never written.
            QCOMPARE(SqlRows::scalar(db, QStringLiteral("SELECT group_concat(a) FROM batch")), 1);
        } else {
            SqlRows::insertAll(db, QStringLiteral("batch"), rows, static_cast<SqlRows::Conflict>(conflict));
            QCOMPARE(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM batch")), rowsAfter);
        }
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(SqlRowsTest)
#include "sql_rows_test.moc"
