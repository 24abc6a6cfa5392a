#pragma once

#include "services/database/column_reader.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}
class PreparedStatement;

// A whole table handed back in the order that "ORDER BY column" or "ORDER BY column DESC" gives on
// the same rows: SQLite's order of stored values under the BINARY collation (NULL first, then
// numbers by value, then texts byte by byte, then blobs), rows of equal keys in the table's order
// (rowid). Where a statement that runs for the whole read holds up no write (see read), one statement
// reads and sorts; elsewhere the table is read in slices (TableSlices), so that a commit on another
// connection never waits for more than one slice, and put in order here: the slices read in rowid
// order, so a stable sort gives ties in the table's order too.
class OrderedSlices {
public:
    // A stored value as the order compares it.
    struct Key {
        int rank = 0; // 0 NULL, 1 number, 2 text, 3 blob
        bool isReal = false;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };

    // The value in a column of the statement's current row (NULL for the column -1).
    static Key keyOf(const PreparedStatement& statement, int column);
    // Whether a comes before b in ascending order.
    static bool before(const Key& a, const Key& b);

    // The records of a list read row by row, each with its key, in the keys' order (the highest
    // first when descending); ties keep the order given.
    template <typename Record>
    static QList<Record> sorted(std::vector<std::pair<Key, Record>> rows, bool descending) {
        std::vector<qsizetype> order(rows.size());
        std::iota(order.begin(), order.end(), qsizetype{0});
        std::stable_sort(order.begin(), order.end(), [&rows, descending](qsizetype a, qsizetype b) {
            const Key& left = rows[static_cast<size_t>(a)].first;
            const Key& right = rows[static_cast<size_t>(b)].first;
            return descending ? before(right, left) : before(left, right);
        });
        QList<Record> list;
        list.reserve(static_cast<qsizetype>(rows.size()));
        for (const qsizetype at : order) {
            list.append(std::move(rows[static_cast<size_t>(at)].second));
        }
        return list;
    }

    // Every row that read selects, read by take from the cursor, in the order of the column (when
    // the select list lacks the column, in the table's order). One statement when it holds up no
    // write (TableSlices::oneStatementHoldsNoWrite), else in slices. What take raises ends the read
    // and is raised.
    template <typename Record>
    static QList<Record> read(SQLite::Database& db, const TableSlices::Read& read, const QString& column,
                              bool descending, const std::function<Record(const RowCursor&)>& take) {
        if (TableSlices::oneStatementHoldsNoWrite()) {
            return readInOneStatement(db, read, column, descending, take);
        }
        return readInSlices(db, read, column, descending, take);
    }

    // Every row of the table read by position: the columns of the select list, the key in the one at
    // keyColumn, each record read by take from the reader's current row; in one statement where that
    // holds up no write, else in slices (TableSlices::forEachRange). The rows come in the table's
    // order, each with its key, for the caller to complete and then put in order (sorted).
    template <typename Record>
    static std::vector<std::pair<Key, Record>> readByPosition(SQLite::Database& db, const QString& table,
                                                              const QString& columns, int keyColumn,
                                                              const std::function<Record(ColumnReader&)>& take) {
        std::vector<std::pair<Key, Record>> rows;
        TableSlices::forEachByPosition(db, table, columns, TableSlices::defaultSpan, [&](ColumnReader& row) {
            Key key = keyOf(row.statement(), keyColumn);
            rows.emplace_back(std::move(key), take(row));
        });
        return rows;
    }

    // Every row of the table read by position, in the order of the key in the column at keyColumn:
    // in one statement when it holds up no write (TableSlices::oneStatementHoldsNoWrite), else in slices
    // (readByPosition) put in order here.
    template <typename Record>
    static QList<Record> readInOrder(SQLite::Database& db, const QString& table, const QString& columns,
                                     int keyColumn, bool descending,
                                     const std::function<Record(ColumnReader&)>& take) {
        if (!TableSlices::oneStatementHoldsNoWrite()) {
            return sorted(readByPosition<Record>(db, table, columns, keyColumn, take), descending);
        }
        ColumnReader row(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3%4, rowid")
                                 .arg(columns, SqlRows::identifier(table), QString::number(keyColumn + 1),
                                      descending ? QStringLiteral(" DESC") : QString()));
        QList<Record> list;
        while (row.next()) {
            list.append(take(row));
        }
        return list;
    }

    // Every row of the table.
    template <typename Record>
    static QList<Record> read(SQLite::Database& db, const QString& table, const QString& column,
                              bool descending, const std::function<Record(const RowCursor&)>& take) {
        TableSlices::Read whole;
        whole.table = table;
        return read<Record>(db, whole, column, descending, take);
    }

private:
    // The same rows in the same order, read and sorted by one statement.
    template <typename Record>
    static QList<Record> readInOneStatement(SQLite::Database& db, const TableSlices::Read& read,
                                            const QString& column, bool descending,
                                            const std::function<Record(const RowCursor&)>& take) {
        RowCursor row(db, oneStatementSql(db, read, column, descending), read.arguments);
        QList<Record> list;
        while (row.next()) {
            list.append(take(row));
        }
        return list;
    }

    // The same rows in the same order, read in slices and sorted here.
    template <typename Record>
    static QList<Record> readInSlices(SQLite::Database& db, const TableSlices::Read& read, const QString& column,
                                      bool descending, const std::function<Record(const RowCursor&)>& take) {
        std::vector<std::pair<Key, Record>> rows;
        // Room for the rows the read selects now, made once: a list grown step by step moves every
        // record read so far at each step.
        rows.reserve(static_cast<size_t>(SqlRows::scalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM %1%2")
                .arg(SqlRows::identifier(read.table),
                     read.where.isEmpty() ? QString() : QStringLiteral(" WHERE (") + read.where + QLatin1Char(')')),
            read.arguments)));
        TableSlices::forEach(db, read, [&rows, &column, &take](const RowCursor& row) {
            Key key = keyOf(row.statement(), row.column(column));
            rows.emplace_back(std::move(key), take(row));
        });
        return sorted(std::move(rows), descending);
    }

    // The statement of readInOneStatement: ties, and every row when the select list lacks the
    // column, in rowid order.
    static QString oneStatementSql(SQLite::Database& db, const TableSlices::Read& read, const QString& column,
                                   bool descending);
};
