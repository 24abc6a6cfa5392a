#include "services/database/table_slices.h"

#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"

#include <limits>

void TableSlices::forEach(SQLite::Database& db, const QString& table, const QString& where,
                          const QVariantList& arguments, const std::function<void(const RowCursor&)>& take,
                          int sliceRows) {
    const int rows = qMax(1, sliceRows);
    const QString sql =
        QStringLiteral("SELECT *, rowid AS slice_rowid FROM %1 WHERE %2rowid > ? "
                       "ORDER BY rowid LIMIT %3")
            .arg(SqlRows::identifier(table),
                 where.isEmpty() ? QString() : QStringLiteral("(") + where + QStringLiteral(") AND "),
                 QString::number(rows));
    const QString rowidKey = QStringLiteral("slice_rowid");
    QVariantList bound = arguments;
    bound.append(QVariant());
    qint64 after = std::numeric_limits<qint64>::min();
    int read = 0;
    do {
        bound.last() = QVariant::fromValue<qlonglong>(after);
        // One statement per slice: its lock ends with it.
        RowCursor cursor(db, sql, bound);
        read = 0;
        while (cursor.next()) {
            take(cursor);
            after = cursor.cell(rowidKey).integer;
            ++read;
        }
    } while (read == rows);
}
