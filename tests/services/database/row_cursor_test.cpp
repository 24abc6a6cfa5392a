#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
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

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(RowCursorTest)
#include "row_cursor_test.moc"
