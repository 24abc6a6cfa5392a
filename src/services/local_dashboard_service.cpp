#include "services/local_dashboard_service.h"

#include "core/iso_date_time.h"
#include "services/database/column_reader.h"
#include "services/database/money_totals.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"

#include <SQLiteCpp/Database.h>

namespace {

// A stored time in the one canonical form; anything else is read as the moment it names.
const QString canonicalShape = QStringLiteral(
    "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]");

// Above every stored time, as text.
const QString endOfTimes = QString(QChar(0xFFFF));

LocalDashboardService::ProductEntry productEntryOf(ColumnReader& row) {
    LocalDashboardService::ProductEntry entry;
    entry.name = row.text(0, QStringLiteral(""));
    entry.price = Money::fromDouble(row.real(1));
    entry.quantity = row.integer(2, 0);
    entry.category = row.text(3, QStringLiteral(""));
    return entry;
}

QList<LocalDashboardService::ProductEntry> productEntries(SQLite::Database& db, const QString& sql,
                                                          int limit) {
    QList<LocalDashboardService::ProductEntry> entries;
    ColumnReader row(db, sql, {limit});
    while (row.next()) {
        entries.append(productEntryOf(row));
    }
    return entries;
}

} // namespace

LocalDashboardService::OrderSum LocalDashboardService::orderSum(SQLite::Database& db, const QDateTime& from,
                                                                const std::optional<QDateTime>& to) {
    const QString fromText = IsoDateTime::format(from);
    const QString toText = to ? IsoDateTime::format(*to) : endOfTimes;
    // The canonical times compare as text, on the index.
    const MoneyTotals canonical = MoneyTotals::of(
        db,
        QStringLiteral(
            "SELECT totalAmount FROM orders INDEXED BY idx_orders_created WHERE createdOn >= ? AND "
            "createdOn < ? AND createdOn GLOB '%1'")
            .arg(canonicalShape),
        {fromText, toText});
    OrderSum sum{canonical.rows, canonical.sums.value(0)};
    // Another form lies at most a day away, as text, from the local moment it names.
    const QString nearFrom = IsoDateTime::format(from.addDays(-1));
    const QString nearTo = to ? IsoDateTime::format(to->addDays(1)) : endOfTimes;
    ColumnReader other(
        db,
        QStringLiteral("SELECT createdOn, totalAmount FROM orders INDEXED BY idx_orders_created WHERE "
                       "createdOn >= ? AND createdOn < ? AND NOT (createdOn GLOB '%1')")
            .arg(canonicalShape),
        {nearFrom, nearTo});
    while (other.next()) {
        const std::optional<QDateTime> moment = IsoDateTime::parse(other.text(0, QStringLiteral("")));
        if (moment && *moment >= from && (!to || *moment < *to)) {
            ++sum.count;
            sum.total += Money::fromDouble(other.real(1));
        }
    }
    return sum;
}

qint64 LocalDashboardService::orderCount(SQLite::Database& db) {
    return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM orders"));
}

qint64 LocalDashboardService::productCount(SQLite::Database& db) {
    return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM products"));
}

qint64 LocalDashboardService::customerCount(SQLite::Database& db) {
    return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM customers"));
}

qint64 LocalDashboardService::lowStockCount(SQLite::Database& db) {
    return SqlRows::scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM products WHERE quantity <= quantityAlert AND quantity > 0"));
}

QList<LocalDashboardService::ProductEntry> LocalDashboardService::mostStocked(SQLite::Database& db,
                                                                              int limit) {
    return productEntries(db,
                          QStringLiteral("SELECT name, salePrice, quantity, category FROM products "
                                         "ORDER BY quantity DESC LIMIT ?"),
                          limit);
}

QList<LocalDashboardService::ProductEntry> LocalDashboardService::lowStock(SQLite::Database& db, int limit) {
    return productEntries(db,
                          QStringLiteral("SELECT name, salePrice, quantity, category FROM products "
                                         "WHERE quantity <= quantityAlert AND quantity > 0 LIMIT ?"),
                          limit);
}

QList<LocalDashboardService::CustomerEntry> LocalDashboardService::newestCustomers(SQLite::Database& db,
                                                                                   int limit) {
    QList<CustomerEntry> entries;
    ColumnReader row(
        db,
        QStringLiteral("SELECT firstName, lastName, email FROM customers ORDER BY createdOn DESC LIMIT ?"),
        {limit});
    while (row.next()) {
        entries.append({row.text(0, QStringLiteral("")) + QLatin1Char(' ') + row.text(1, QStringLiteral("")),
                        row.text(2, QStringLiteral(""))});
    }
    return entries;
}

QList<Order> LocalDashboardService::newestOrders(SQLite::Database& db, int limit) {
    return RowCursor::readAll<Order>(db,
                                     QStringLiteral("SELECT * FROM orders INDEXED BY idx_orders_created "
                                                    "ORDER BY createdOn DESC, id DESC LIMIT ?"),
                                     {limit}, &Order::fromSource);
}
