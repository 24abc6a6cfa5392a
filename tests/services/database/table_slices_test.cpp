#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/table_slices.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// Rows with gaps in their ids, small and huge, some of them kept.
void writeSliceRows(SQLite::Database& db) {
    db.exec("CREATE TABLE shelf (id INTEGER PRIMARY KEY, label TEXT NOT NULL, kept INTEGER NOT NULL)");
    db.exec("INSERT INTO shelf (id, label, kept) VALUES (-5, 'a', 1), (2, 'b', 1), (3, 'c', 0), (7, 'g', 1), "
            "(8, 'h', 1), (20, 't', 0), (21, 'u', 1), (9000000000000, 'x', 1)");
}

// A read of the shelf's ids and labels, of every row or the kept ones.
TableSlices::Read shelfRead(bool keptOnly, int sliceRows) {
    TableSlices::Read read;
    read.table = QStringLiteral("shelf");
    read.columns = QStringLiteral("id, label");
    if (keptOnly) {
        read.where = QStringLiteral("kept = ?");
        read.arguments = {1};
    }
    read.span = sliceRows;
    return read;
}
} // namespace

// A table read in slices of short statements gives what one statement over the table would.
class TableSlicesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    // Every selected row once, in the table's order, whatever the size of a slice (one, a part of
    // the rows, exactly the rows, more).
    void everyRowOnceInOrder_data() {
        QTest::addColumn<int>("sliceRows");
        QTest::addColumn<bool>("keptOnly");
        QTest::addColumn<QString>("labels");
        for (const int rows : {1, 2, 5, 8, 500}) {
            QTest::addRow("all in slices of %d", rows) << rows << false << "a b c g h t u x";
            QTest::addRow("kept in slices of %d", rows) << rows << true << "a b g h u x";
        }
        QTest::newRow("a slice below one row reads one") << 0 << true << "a b g h u x";
    }
    void everyRowOnceInOrder() {
        QFETCH(int, sliceRows);
        QFETCH(bool, keptOnly);
        QFETCH(QString, labels);
        SQLite::Database& db = DatabaseService::instance().database();
        writeSliceRows(db);
        QStringList seen;
        QList<qint64> ids;
        QList<qint64> rowids;
        TableSlices::forEach(db, shelfRead(keptOnly, sliceRows), [&seen, &ids, &rowids](const RowCursor& row) {
            seen.append(row.value(QStringLiteral("label")).toString());
            ids.append(row.value(QStringLiteral("id")).toLongLong());
            rowids.append(row.value(QStringLiteral("slice_rowid")).toLongLong());
        });
        QCOMPARE(seen.join(QLatin1Char(' ')), labels);
        QCOMPARE(rowids, ids);
    }

    // A whole-table read as it goes here gives the same rows whichever way it goes: in one statement
    // (one range of rowids) where that holds up no write, else in slices.
    void wholeTableReadsBothWays_data() {
        QTest::addColumn<bool>("inSlices");
        QTest::addColumn<bool>("keptOnly");
        QTest::addColumn<QString>("labels");
        QTest::newRow("one statement, all") << false << false << "a b c g h t u x";
        QTest::newRow("one statement, kept") << false << true << "a b g h u x";
        QTest::newRow("in slices, all") << true << false << "a b c g h t u x";
        QTest::newRow("in slices, kept") << true << true << "a b g h u x";
    }
    void wholeTableReadsBothWays() {
        QFETCH(bool, inSlices);
        QFETCH(bool, keptOnly);
        QFETCH(QString, labels);
        SQLite::Database& db = DatabaseService::instance().database();
        writeSliceRows(db);
        const TableSlices::SlicesOnThisThread slices(inSlices);
        const TableSlices::Read read = shelfRead(keptOnly, 2);
        QStringList seen;
        TableSlices::forEachRow(db, read, [&seen](const RowCursor& row) {
            QCOMPARE(row.value(QStringLiteral("slice_rowid")), row.value(QStringLiteral("id")));
            seen.append(row.value(QStringLiteral("label")).toString());
        });
        QCOMPARE(seen.join(QLatin1Char(' ')), labels);
        seen.clear();
        int ranges = 0;
        const QString sql = QStringLiteral("SELECT label FROM shelf WHERE rowid > ? AND rowid <= ?") +
                            (keptOnly ? QStringLiteral(" AND kept = 1") : QString()) +
                            QStringLiteral(" ORDER BY rowid");
        TableSlices::forEachRange(db, read.table, read.span,
                                  [&](const QVariant& after, const QVariant& last) {
                                      ++ranges;
                                      RowCursor row(db, sql, {after, last});
                                      while (row.next()) {
                                          seen.append(row.value(QStringLiteral("label")).toString());
                                      }
                                  });
        QCOMPARE(seen.join(QLatin1Char(' ')), labels);
        QCOMPARE(ranges > 1, inSlices);
    }

    // A row added during the read past its place is read when the read gets there; one added behind
    // it is not.
    void rowsAddedDuringTheRead() {
        SQLite::Database& db = DatabaseService::instance().database();
        writeSliceRows(db);
        TableSlices::Read read;
        read.table = QStringLiteral("shelf");
        read.span = 2;
        QStringList seen;
        TableSlices::forEach(db, read, [&seen, &db](const RowCursor& row) {
            seen.append(row.value(QStringLiteral("label")).toString());
            if (seen.last() == QLatin1String("c")) {
                db.exec("INSERT INTO shelf (id, label, kept) VALUES (1, 'behind', 1), (30, 'ahead', 1)");
            }
        });
        QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("a b c g h t u ahead x"));
    }
};

QTEST_MAIN(TableSlicesTest)
#include "table_slices_test.moc"
