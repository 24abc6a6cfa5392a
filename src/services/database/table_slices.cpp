#include "services/database/table_slices.h"

#include "services/database/column_reader.h"
#include "services/database/database_reader.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"

#include <limits>
#include <optional>
#include <utility>

namespace {
thread_local bool slicesOnThisThread = false;

using RangeTake = std::function<void(const QVariant& after, const QVariant& last)>;

// The rows of the read, one statement for each range of rowids that ranges hands over.
void readRowsOfRanges(SQLite::Database& db, const TableSlices::Read& read,
                      const std::function<void(const RowCursor&)>& take,
                      void (*ranges)(SQLite::Database&, const QString&, int, const RangeTake&)) {
    const QString rowsSql =
        QStringLiteral(
            "SELECT %1, rowid AS slice_rowid FROM %2 WHERE rowid > ? AND rowid <= ?%3 ORDER BY rowid")
            .arg(read.columns, SqlRows::identifier(read.table),
                 read.where.isEmpty() ? QString() : QStringLiteral(" AND (") + read.where + QLatin1Char(')'));
    QVariantList bound{QVariant(), QVariant()};
    bound.append(read.arguments);
    ranges(db, read.table, read.span, [&](const QVariant& after, const QVariant& last) {
        bound[0] = after;
        bound[1] = last;
        // One statement per range: its lock ends with it.
        RowCursor rows(db, rowsSql, bound);
        while (rows.next()) {
            take(rows);
        }
    });
}
} // namespace

bool TableSlices::oneStatementHoldsNoWrite() {
    return !slicesOnThisThread &&
           (DatabaseReader::connectionOfThisRead() == 0 || DatabaseReader::readsOneSnapshot());
}

TableSlices::SlicesOnThisThread::SlicesOnThisThread(bool on)
    : _before(std::exchange(slicesOnThisThread, slicesOnThisThread || on)) {}

TableSlices::SlicesOnThisThread::~SlicesOnThisThread() {
    slicesOnThisThread = _before;
}

void TableSlices::forEachSlice(SQLite::Database& db, const QString& table, int span,
                               const std::function<void(const QVariant& after, const QVariant& last)>& take) {
    // A slice is a range of span rowids; where the range holds no row the next one starts at the next
    // rowid there is, found along the table's key. So a slice never holds more than span rows, and
    // rowids far apart cost one look each.
    const QString nextSql =
        QStringLiteral("SELECT MIN(rowid) AS next FROM %1 WHERE rowid > ?").arg(SqlRows::identifier(table));
    const qint64 width = qMax(1, span);
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        std::optional<qint64> next;
        {
            RowCursor first(db, nextSql, {QVariant::fromValue<qlonglong>(after)});
            if (first.next()) {
                const ValueSource::Cell cell = first.cell(QStringLiteral("next"));
                if (cell.kind == ValueSource::Cell::Kind::Integer) {
                    next = cell.integer;
                }
            }
        }
        if (!next) {
            return;
        }
        // (A row at the lowest rowid of all would be left out: no table of the program has one.)
        const qint64 from = *next == std::numeric_limits<qint64>::min() ? *next : *next - 1;
        const qint64 last = from > highest - width ? highest : from + width;
        take(QVariant::fromValue<qlonglong>(from), QVariant::fromValue<qlonglong>(last));
        if (last == highest) {
            return;
        }
        after = last;
    }
}

void TableSlices::forEach(SQLite::Database& db, const Read& read,
                          const std::function<void(const RowCursor&)>& take) {
    readRowsOfRanges(db, read, take, &TableSlices::forEachSlice);
}

void TableSlices::forEachRow(SQLite::Database& db, const Read& read,
                             const std::function<void(const RowCursor&)>& take) {
    readRowsOfRanges(db, read, take, &TableSlices::forEachRange);
}

void TableSlices::forEachRange(SQLite::Database& db, const QString& table, int span,
                               const std::function<void(const QVariant& after, const QVariant& last)>& take) {
    if (!oneStatementHoldsNoWrite()) {
        forEachSlice(db, table, span, take);
        return;
    }
    // As in the slices, a row at the lowest rowid of all would be left out.
    take(QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min()),
         QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::max()));
}

void TableSlices::forEachByPosition(SQLite::Database& db, const QString& table, const QString& columns, int span,
                                    const std::function<void(ColumnReader&)>& take) {
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? AND rowid <= ? ORDER BY rowid")
                            .arg(columns, SqlRows::identifier(table));
    forEachRange(db, table, span, [&](const QVariant& after, const QVariant& last) {
        ColumnReader row(db, sql, {after, last});
        while (row.next()) {
            take(row);
        }
    });
}
