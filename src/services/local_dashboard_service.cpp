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

// Units sold by id, as (id, units).
using UnitsById = std::vector<std::pair<qint64, qint64>>;

// Sorts by id and leaves one pair per id, holding the units of every pair of it.
void addUpById(UnitsById& units) {
    std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (kept > 0 && units[kept - 1].first == units[i].first) {
            units[kept - 1].second += units[i].second;
        } else {
            units[kept++] = units[i];
        }
    }
    units.resize(kept);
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
    // The span's lines from one range of the lines' table (their times are stored in the canonical
    // form, so the bounds compare as text): the units of each by the server id it carries, else by
    // the local id of a product sold before it had one. A month holds a hundred thousand lines: they
    // are added up in sorted arrays, not in a map of their ids.
    UnitsById byServerId;
    UnitsById byProduct;
    {
        const StatementCache::Lease lease = StatementCache::prepare(
            db, QStringLiteral("SELECT productId, localProductId, quantity FROM order_lines "
                               "WHERE createdOn >= ? AND createdOn < ? AND productName <> ''"));
        PreparedStatement& line = lease.statement();
        line.bindAll({IsoDateTime::format(from), IsoDateTime::format(to)});
        while (line.step()) {
            const qint64 quantity = line.type(2) == SQLITE_NULL ? 0 : line.integer(2);
            if (line.type(0) != SQLITE_NULL) {
                byServerId.emplace_back(line.integer(0), quantity);
            } else if (line.type(1) != SQLITE_NULL) {
                byProduct.emplace_back(line.integer(1), quantity);
            }
        }
    }
    addUpById(byServerId);
    // A server id names the latest product that holds it: the products holding server ids, read in
    // the order of their server ids (that of the index of them), meet the lines' server ids in the
    // same order, the latest holder of each last.
    if (!byServerId.empty()) {
        std::vector<qint64> holders(byServerId.size(), 0);
        const StatementCache::Lease lease = StatementCache::prepare(
            db, QStringLiteral("SELECT serverId, id FROM products WHERE serverId IS NOT NULL ORDER BY serverId, id"));
        PreparedStatement& product = lease.statement();
        size_t next = 0;
        while (next < byServerId.size() && product.step()) {
            const qint64 serverId = product.integer(0);
            while (next < byServerId.size() && byServerId[next].first < serverId) {
                ++next;
            }
            if (next < byServerId.size() && byServerId[next].first == serverId) {
                holders[next] = product.integer(1);
            }
        }
        for (size_t i = 0; i < byServerId.size(); ++i) {
            if (holders[i] > 0) {
                byProduct.emplace_back(holders[i], byServerId[i].second);
            }
        }
    }
    addUpById(byProduct);
    // The most units first; of equal ones the older product. Products with none (or fewer than
    // none) sold are left out.
    std::erase_if(byProduct, [](const auto& sold) { return sold.second <= 0; });
    const auto moreSold = [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    QList<ProductEntry> entries;
    // Only the head is put in order; a local id of a product deleted since finds nothing and is passed
    // over, and the next ones are put in order when the head runs out.
    size_t ordered = 0;
    for (size_t next = 0; next < byProduct.size() && entries.size() < limit; ++next) {
        if (next == ordered) {
            ordered = std::min(byProduct.size(), ordered + static_cast<size_t>(limit) * 2);
            std::partial_sort(byProduct.begin() + static_cast<std::ptrdiff_t>(next),
                              byProduct.begin() + static_cast<std::ptrdiff_t>(ordered), byProduct.end(), moreSold);
        }
        ColumnReader product(db,
                             QStringLiteral("SELECT name, salePrice, quantity, category FROM products WHERE id = ?"),
                             {byProduct[next].first});
        if (product.next()) {
            ProductEntry entry = productEntryOf(product);
            entry.quantity = byProduct[next].second;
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
