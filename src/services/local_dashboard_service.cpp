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
#include <sqlite3.h>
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
    if (!OrderLinesTable::isCurrent(db) || limit <= 0) {
        return {};
    }
    // Units per server id and per local id of the span's lines, read from one range of the lines'
    // table (their times are stored in the canonical form, so the bounds compare as text). Integer
    // keys only: a month holds a hundred thousand lines.
    struct ServerIdSales {
        qint64 units = 0;
        qint64 holder = 0; // the latest product holding the server id; 0 while none is known
    };
    std::unordered_map<qint64, ServerIdSales> byServerId;
    std::unordered_map<qint64, qint64> unitsByProduct;
    {
        const StatementCache::Lease lease = StatementCache::prepare(
            db, QStringLiteral("SELECT productId, localProductId, quantity FROM order_lines "
                               "WHERE createdOn >= ? AND createdOn < ? AND productName <> ''"));
        PreparedStatement& line = lease.statement();
        line.bindAll({IsoDateTime::format(from), IsoDateTime::format(to)});
        while (line.step()) {
            const qint64 quantity = line.type(2) == SQLITE_NULL ? 0 : line.integer(2);
            if (line.type(0) != SQLITE_NULL) {
                byServerId[line.integer(0)].units += quantity;
            } else if (line.type(1) != SQLITE_NULL) {
                unitsByProduct[line.integer(1)] += quantity;
            }
        }
    }
    // A server id names the latest product that holds it; read from the index of the products'
    // server ids, not the products' rows.
    if (!byServerId.empty()) {
        const StatementCache::Lease lease = StatementCache::prepare(
            db, QStringLiteral("SELECT id, serverId FROM products WHERE serverId IS NOT NULL"));
        PreparedStatement& product = lease.statement();
        while (product.step()) {
            const auto found = byServerId.find(product.integer(1));
            if (found != byServerId.end()) {
                found->second.holder = std::max(found->second.holder, product.integer(0));
            }
        }
        for (const auto& [serverId, sold] : byServerId) {
            if (sold.holder > 0) {
                unitsByProduct[sold.holder] += sold.units;
            }
        }
    }
    // The most units first; of equal ones the older product. Products with none (or fewer than
    // none) sold are left out.
    std::vector<std::pair<qint64, qint64>> ranked;
    ranked.reserve(unitsByProduct.size());
    for (const auto& [productId, units] : unitsByProduct) {
        if (units > 0) {
            ranked.emplace_back(productId, units);
        }
    }
    const auto moreSold = [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    QList<ProductEntry> entries;
    // Only the head is put in order; a local id of a product deleted since finds nothing and is passed
    // over, and the next ones are put in order when the head runs out.
    size_t ordered = 0;
    for (size_t next = 0; next < ranked.size() && entries.size() < limit; ++next) {
        if (next == ordered) {
            ordered = std::min(ranked.size(), ordered + static_cast<size_t>(limit) * 2);
            std::partial_sort(ranked.begin() + static_cast<std::ptrdiff_t>(next),
                              ranked.begin() + static_cast<std::ptrdiff_t>(ordered), ranked.end(), moreSold);
        }
        ColumnReader product(db,
                             QStringLiteral("SELECT name, salePrice, quantity, category FROM products WHERE id = ?"),
                             {ranked[next].first});
        if (product.next()) {
            ProductEntry entry = productEntryOf(product);
            entry.quantity = ranked[next].second;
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
