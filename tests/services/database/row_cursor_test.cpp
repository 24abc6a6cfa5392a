#include "core/values/value_reader.h"
#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "support/reader_outcomes.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

class RowCursorTest : public QObject {
    Q_OBJECT

private slots:
    // A reader that asks for a key only on some rows, or builds its keys at run time, still gets the
    // right column on every row.
    void readsByNameWhateverTheOrderOfKeys() {
        SQLite::Database& db = DatabaseService::instance().database();
        db.exec("CREATE TEMP TABLE t (a INTEGER, b TEXT, c REAL)");
        db.exec("INSERT INTO t VALUES (1, 'one', NULL), (2, 'two', 2.5), (3, 'three', NULL)");
        RowCursor cursor(db, QStringLiteral("SELECT a, b, c FROM t ORDER BY a"));
        QStringList seen;
        while (cursor.next()) {
            const qint64 a = cursor.value(QStringLiteral("a")).toLongLong();
            if (a == 2) {
                seen.append(QString::number(cursor.value(QStringLiteral("c")).toDouble()));
            }
            seen.append(cursor.value(QStringLiteral("b")).toString());
            const QString built = QStringLiteral("%1").arg(QLatin1Char(a == 3 ? 'a' : 'b'));
            seen.append(cursor.value(built).toString());
            QVERIFY(!cursor.value(QStringLiteral("missing")).isValid());
            QVERIFY(cursor.contains(QStringLiteral("c")));
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("one"), QStringLiteral("one"), QStringLiteral("2.5"),
                                    QStringLiteral("two"), QStringLiteral("two"), QStringLiteral("three"),
                                    QStringLiteral("3")}));
    }

    // Records read rows through the readers of a source, which take each stored value of a plain kind
    // straight from the row. Whatever a column holds, the outcome is the one of the reader given the
    // row's value.
    void readersOfARow_data() {
        QTest::addColumn<QString>("literal"); // as SQL
        QTest::newRow("integer") << QStringLiteral("42");
        QTest::newRow("negative integer") << QStringLiteral("-7");
        QTest::newRow("largest integer") << QStringLiteral("9223372036854775807");
        QTest::newRow("real") << QStringLiteral("12.75");
        QTest::newRow("whole real") << QStringLiteral("3.0");
        QTest::newRow("huge real") << QStringLiteral("1e300");
        QTest::newRow("number as text") << QStringLiteral("'12.5'");
        QTest::newRow("word") << QStringLiteral("'twelve'");
        QTest::newRow("empty text") << QStringLiteral("''");
        QTest::newRow("non-latin text") << QStringLiteral("'\u0686\u0627\u0626\u06D2'");
        QTest::newRow("null") << QStringLiteral("NULL");
        QTest::newRow("blob") << QStringLiteral("x'3132'");
    }

    void readersOfARow() {
        QFETCH(QString, literal);
        RowCursor cursor(DatabaseService::instance().database(),
                         QStringLiteral("SELECT %1 AS v").arg(literal));
        QVERIFY(cursor.next());
        QCOMPARE(test_support::outcomesOfSource(cursor, QStringLiteral("v")),
                 test_support::outcomesOfValue(cursor.value(QStringLiteral("v")), QStringLiteral("v")));
        QCOMPARE(test_support::outcomesOfSource(cursor, QStringLiteral("missing")),
                 test_support::outcomesOfValue(QVariant(), QStringLiteral("missing")));
    }

    // Texts that repeat down a column are shared between rows; every row still reads its own text,
    // whether its column repeats a few texts, changes on every row, or repeats some and then many.
    void everyRowReadsItsOwnTexts() {
        SQLite::Database& db = DatabaseService::instance().database();
        db.exec("CREATE TEMP TABLE texts (n INTEGER PRIMARY KEY, few TEXT, every TEXT, later TEXT)");
        QStringList few{QStringLiteral("Tea"), QStringLiteral("Tee"), QStringLiteral("Teas"), QString()};
        for (int n = 0; n < 300; ++n) {
            const QString fewText = few.at(n % few.size());
            SqlRows::execute(db, QStringLiteral("INSERT INTO texts VALUES (?, ?, ?, ?)"),
                             {n, fewText.isNull() ? QVariant() : QVariant(fewText),
                              QStringLiteral("row %1").arg(n),
                              n < 100 ? QStringLiteral("same") : QStringLiteral("late %1").arg(n)});
        }
        RowCursor cursor(db, QStringLiteral("SELECT * FROM texts ORDER BY n"));
        int n = 0;
        while (cursor.next()) {
            const QString fewText = few.at(n % few.size());
            QCOMPARE(ValueReader::optionalText(cursor, QStringLiteral("few")),
                     fewText.isNull() ? std::optional<QString>() : std::optional<QString>(fewText));
            QCOMPARE(ValueReader::text(cursor, QStringLiteral("every")), QStringLiteral("row %1").arg(n));
            QCOMPARE(ValueReader::text(cursor, QStringLiteral("later")),
                     n < 100 ? QStringLiteral("same") : QStringLiteral("late %1").arg(n));
            ++n;
        }
        QCOMPARE(n, 300);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(RowCursorTest)
#include "row_cursor_test.moc"
