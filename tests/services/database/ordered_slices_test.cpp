#include "services/database/database_service.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/table_slices.h"
#include "support/read_ways.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// Keys of every storage class, ties among them, in no order by id.
void writeOrderedRows(SQLite::Database& db) {
    db.exec("CREATE TABLE stamps (id INTEGER PRIMARY KEY, stamp, label TEXT NOT NULL)");
    db.exec("INSERT INTO stamps (id, stamp, label) VALUES "
            "(1, '2024-05-01T10:00:00.000', 'a'), (2, NULL, 'b'), (3, '2024-05-01T10:00:00.000', 'c'), "
            "(4, 7, 'd'), (5, 2.5, 'e'), (6, '2024-04-30T09:00:00.000', 'f'), (7, 'Zebra', 'g'), "
            "(8, 'zebra', 'h'), (9, NULL, 'i'), (10, 7.0, 'j'), (11, X'00ff', 'k'), (12, '', 'l'), "
            "(13, 'é', 'm'), (14, 'e', 'n'), (15, '2024-05-01T10:00:00.000', 'o')");
}

QString labelsOf(const QList<QString>& labels) {
    return labels.join(QLatin1Char(' '));
}
} // namespace

// A table read in slices and put in order here gives what "ORDER BY" gave over the same rows in one
// statement: SQLite's order of stored values, ties in the order the rows were read.
class OrderedSlicesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    // sliceRows 0: one statement (as on the interface thread's connection, or the reader's with the
    // log); else slices of that many rows (as on the reader of a file without the log).
    void asTheQueryOrdersThem_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("sliceRows");
        for (const int rows : {0, 1, 4, 500}) {
            QTest::addRow("ascending, slices of %d", rows) << false << rows;
            QTest::addRow("descending, slices of %d", rows) << true << rows;
        }
    }
    void asTheQueryOrdersThem() {
        QFETCH(bool, descending);
        QFETCH(int, sliceRows);
        SQLite::Database& db = DatabaseService::instance().database();
        writeOrderedRows(db);
        QList<QString> expected;
        RowCursor query(db, QStringLiteral("SELECT label FROM stamps ORDER BY stamp%1")
                                .arg(descending ? QStringLiteral(" DESC") : QString()));
        while (query.next()) {
            expected.append(query.value(QStringLiteral("label")).toString());
        }
        TableSlices::Read read;
        read.table = QStringLiteral("stamps");
        const TableSlices::SlicesOnThisThread slices(sliceRows > 0);
        if (sliceRows > 0) {
            read.span = sliceRows;
        }
        const std::function<QString(const RowCursor&)> take = [](const RowCursor& row) {
            return row.value(QStringLiteral("label")).toString();
        };
        const QList<QString> ordered =
            OrderedSlices::read<QString>(db, read, QStringLiteral("stamp"), descending, take);
        QCOMPARE(labelsOf(ordered), labelsOf(expected));
        // Read by position, the key in the second column.
        const std::function<QString(ColumnReader&)> takeAt = [](ColumnReader& row) { return row.text(0); };
        QCOMPARE(labelsOf(OrderedSlices::readInOrder<QString>(db, QStringLiteral("stamps"), QStringLiteral("label, stamp"),
                                                              1, descending, takeAt)),
                 labelsOf(expected));
    }

    // A column the rows do not have orders nothing: the rows stay in the table's order.
    void anAbsentColumnKeepsTheTableOrder_data() {
        addReadWays();
    }
    void anAbsentColumnKeepsTheTableOrder() {
        QFETCH(bool, inSlices);
        SQLite::Database& db = DatabaseService::instance().database();
        writeOrderedRows(db);
        const TableSlices::SlicesOnThisThread slices(inSlices);
        TableSlices::Read read;
        read.table = QStringLiteral("stamps");
        read.columns = QStringLiteral("label");
        const std::function<QString(const RowCursor&)> take = [](const RowCursor& row) {
            return row.value(QStringLiteral("label")).toString();
        };
        QCOMPARE(labelsOf(OrderedSlices::read<QString>(db, read, QStringLiteral("stamp"), true, take)),
                 QStringLiteral("a b c d e f g h i j k l m n o"));
    }
};

QTEST_MAIN(OrderedSlicesTest)
#include "ordered_slices_test.moc"
