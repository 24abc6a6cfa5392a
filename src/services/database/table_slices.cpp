#include "services/database/table_slices.h"

#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"

#include <limits>
#include <optional>

void TableSlices::forEach(SQLite::Database& db, const Read& read,
                          const std::function<void(const RowCursor&)>& take) {
    const QString table = SqlRows::identifier(read.table);
    // The last rowid of the next slice: found along the table's key, so a slice is the same number of
    // table rows however sparse the rowids are.
    const QString boundSql =
        QStringLiteral("SELECT rowid AS bound FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?")
            .arg(table);
    const QString rowsSql =
        QStringLiteral(
            "SELECT %1, rowid AS slice_rowid FROM %2 WHERE rowid > ? AND rowid <= ?%3 ORDER BY rowid")
            .arg(read.columns, table,
                 read.where.isEmpty() ? QString() : QStringLiteral(" AND (") + read.where + QLatin1Char(')'));
    const QVariant skipped = qMax(1, read.span) - 1;
    QVariantList bounds{QVariant(), QVariant()};
    bounds.append(read.arguments);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        std::optional<qint64> last;
        {
            RowCursor bound(db, boundSql, {QVariant::fromValue<qlonglong>(after), skipped});
            if (bound.next()) {
                last = bound.cell(QStringLiteral("bound")).integer;
            }
        }
        bounds[0] = QVariant::fromValue<qlonglong>(after);
        bounds[1] = QVariant::fromValue<qlonglong>(last.value_or(std::numeric_limits<qint64>::max()));
        {
            // One statement per slice: its lock ends with it.
            RowCursor rows(db, rowsSql, bounds);
            while (rows.next()) {
                take(rows);
            }
        }
        if (!last) {
            return;
        }
        after = *last;
    }
}
