/*
 * Adds up the columns of a query as Money in C++, one stored value at a time. The prepared
 * statement is borrowed from the statement cache, stepped row by row, and each cell goes through
 * amountAt, which picks the reading by the storage class of that cell, so one column may mix
 * integers, reals and texts.
 */
#include "services/database/money_totals.h"

#include "core/shell/app_error.h"
#include "core/values/value_reader.h"
#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <sqlite3.h>

MoneyTotals MoneyTotals::of(SQLite::Database& db, const QString& sql, const QVariantList& arguments,
                            const QString& textRefusal) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    const int columns = statement.columnCount();
    MoneyTotals totals;
    // Sized before the first step, so a query without rows still gives one zero per column.
    totals.sums.resize(columns);
    while (statement.step()) {
        ++totals.rows;
        for (int index = 0; index < columns; ++index) {
            totals.sums[index] += amountAt(statement, index, textRefusal);
        }
    }
    return totals;
}

Money MoneyTotals::amountAt(const PreparedStatement& statement, int column, const QString& textRefusal) {
    // One call into the connection per value.
    const PreparedStatement::ColumnValue value = statement.columnValue(column);
    switch (value.type()) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Money::fromWhole(value.integer());
    case SQLITE_FLOAT:
        return Money::fromDouble(value.real());
    default:
        // Text and blob both end here; the throw leaves the sum half made, and no partial total
        // reaches the caller.
        if (!textRefusal.isEmpty()) {
            throw AppError(textRefusal);
        }
        return Money::fromDouble(ValueReader::lenientDouble(statement.value(column)));
    }
}
