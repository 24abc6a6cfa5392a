#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/table_slices.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// Rows with gaps in their ids, some of them kept.
void writeSliceRows(SQLite::Database& db) {
    db.exec("CREATE TABLE shelf (id INTEGER PRIMARY KEY, label TEXT NOT NULL, kept INTEGER NOT NULL)");
    db.exec("INSERT INTO shelf (id, label, kept) VALUES (2, 'b', 1), (3, 'c', 0), (7, 'g', 1), (8, 'h', 1), "
            "(20, 't', 0), (21, 'u', 1), (40, 'x', 1)");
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
        for (const int rows : {1, 2, 5, 7, 500}) {
            QTest::addRow("all in slices of %d", rows) << rows << false << "b c g h t u x";
            QTest::addRow("kept in slices of %d", rows) << rows << true << "b g h u x";
        }
        QTest::newRow("a slice below one row reads one") << 0 << true << "b g h u x";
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
        TableSlices::forEach(
            db, QStringLiteral("shelf"), keptOnly ? QStringLiteral("kept = ?") : QString(),
            keptOnly ? QVariantList{1} : QVariantList{},
            [&seen, &ids, &rowids](const RowCursor& row) {
                seen.append(row.value(QStringLiteral("label")).toString());
                ids.append(row.value(QStringLiteral("id")).toLongLong());
                rowids.append(row.value(QStringLiteral("slice_rowid")).toLongLong());
            },
            sliceRows);
        QCOMPARE(seen.join(QLatin1Char(' ')), labels);
        QCOMPARE(rowids, ids);
    }
};

QTEST_MAIN(TableSlicesTest)
#include "table_slices_test.moc"
