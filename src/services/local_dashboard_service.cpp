#include "services/local_dashboard_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/column_reader.h"
#include "services/database/order_figures_index.h"
#include "services/database/order_lines_table.h"
#include "services/database/prepared_statement.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Whether a stored time is in the one canonical form ("2026-12-14T13:05:09.042"); anything else is
// read as the moment it names.
bool isCanonicalMoment(std::string_view text) {
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.ddd";
    if (text.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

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
    const std::string fromText = IsoDateTime::format(from).toStdString();
    const std::string toText = to ? IsoDateTime::format(*to).toStdString() : std::string();
    // A time stored in another form lies at most a day away, as text, from the local moment it names:
    // the index is read a day further on each side, and the canonical texts compare as text.
    const QString nearFrom = IsoDateTime::format(from.addDays(-1));
    const QString nearTo = to ? IsoDateTime::format(to->addDays(1)) : endOfTimes;
    // Read from the index alone where the file has the index of the orders' figures.
    const StatementCache::Lease lease = StatementCache::prepare(
        db, QStringLiteral("SELECT createdOn, totalAmount FROM orders INDEXED BY %1 "
                           "WHERE createdOn >= ? AND createdOn < ?")
                .arg(OrderFiguresIndex::indexFor(db)));
    PreparedStatement& row = lease.statement();
    row.bindAll({nearFrom, nearTo});
    OrderSum sum;
    while (row.step()) {
        const char* bytes = row.textBytes(0);
        const std::string_view stored(bytes ? bytes : "", bytes ? static_cast<size_t>(row.textSize(0)) : 0);
        bool inside = false;
        if (isCanonicalMoment(stored)) {
            inside = stored >= fromText && (toText.empty() || stored < toText);
        } else {
            const std::optional<QDateTime> moment =
                IsoDateTime::parse(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
            inside = moment && *moment >= from && (!to || *moment < *to);
        }
        if (inside) {
            ++sum.count;
            // A text amount counts as the number it starts with, as the stores read it.
            sum.total += Money::fromDouble(row.real(1));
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

QList<LocalDashboardService::ProductEntry> LocalDashboardService::bestSellers(SQLite::Database& db,
                                                                              const QDateTime& from,
                                                                              const QDateTime& to, int limit) {
    // A file of an earlier build gets its lines (or their local product ids) written at start, off
    // the interface thread: until then no line can be told, and the other figures still load.
    if (!OrderLinesTable::isCurrent(db)) {
        return {};
    }
    // The lines' times are stored in the canonical form, so the span's bounds compare as text.
    std::unordered_map<qint64, qint64> unitsByServerId;
    std::unordered_map<qint64, qint64> unitsByLocalId;
    {
        ColumnReader line(db,
                          QStringLiteral("SELECT productId, localProductId, quantity FROM order_lines "
                                         "WHERE createdOn >= ? AND createdOn < ? AND productName <> ''"),
                          {IsoDateTime::format(from), IsoDateTime::format(to)});
        while (line.next()) {
            const qint64 quantity = line.integer(2, 0);
            if (const std::optional<qint64> serverId = line.optionalInteger(0)) {
                unitsByServerId[*serverId] += quantity;
            } else if (const std::optional<qint64> localId = line.optionalInteger(1)) {
                unitsByLocalId[*localId] += quantity;
            }
        }
    }
    // Units per product: a server id names the latest product that holds it.
    std::unordered_map<qint64, qint64> unitsByProduct;
    if (!unitsByServerId.empty()) {
        ColumnReader product(
            db, QStringLiteral("SELECT id, serverId FROM products WHERE serverId IS NOT NULL ORDER BY id DESC"));
        while (product.next() && !unitsByServerId.empty()) {
            const auto found = unitsByServerId.find(product.integer(1, 0));
            if (found != unitsByServerId.end()) {
                unitsByProduct[product.integer(0, 0)] += found->second;
                unitsByServerId.erase(found);
            }
        }
    }
    for (const auto& [localId, units] : unitsByLocalId) {
        unitsByProduct[localId] += units;
    }
    // The most units first; of equal ones the older product.
    std::vector<std::pair<qint64, qint64>> ranked(unitsByProduct.begin(), unitsByProduct.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<ProductEntry> entries;
    for (const auto& [productId, units] : ranked) {
        if (entries.size() >= limit || units <= 0) {
            break;
        }
        // A local id of a product deleted since finds nothing and is passed over.
        ColumnReader product(db,
                             QStringLiteral("SELECT name, salePrice, quantity, category FROM products WHERE id = ?"),
                             {productId});
        if (product.next()) {
            ProductEntry entry = productEntryOf(product);
            entry.quantity = units;
            entries.append(entry);
        }
    }
    return entries;
}

QList<LocalDashboardService::ProductEntry> LocalDashboardService::lowStock(SQLite::Database& db, int limit) {
    return productEntries(
        db,
        QStringLiteral("SELECT name, salePrice, quantity, category FROM products "
                       "WHERE quantity <= quantityAlert AND quantity > 0 ORDER BY id LIMIT ?"),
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
