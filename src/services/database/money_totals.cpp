#include "services/database/money_totals.h"

#include "core/app_error.h"
#include "core/value_reader.h"
#include "services/database/sql_rows.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

MoneyTotals MoneyTotals::of(SQLite::Database& db, const QString& sql, const QVariantList& arguments,
                            const QString& textRefusal) {
    SQLite::Statement statement(db, sql.toStdString());
    SqlRows::bindAll(statement, arguments);
    const int columns = statement.getColumnCount();
    MoneyTotals totals;
    totals.sums.resize(columns);
    while (statement.executeStep()) {
        ++totals.rows;
        for (int index = 0; index < columns; ++index) {
            const SQLite::Column column = statement.getColumn(index);
            switch (column.getType()) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                totals.sums[index] += Money::fromWhole(column.getInt64());
                break;
            case SQLITE_FLOAT:
                totals.sums[index] += Money::fromDouble(column.getDouble());
                break;
            default:
                if (!textRefusal.isEmpty()) {
                    throw AppError(textRefusal);
                }
                totals.sums[index] += Money::fromDouble(ValueReader::lenientDouble(SqlRows::value(column)));
                break;
            }
        }
    }
    return totals;
}
