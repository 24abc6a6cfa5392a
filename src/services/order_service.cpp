#include "services/order_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/order_figures_index.h"
#include "services/database/prepared_statement.h"
#include "services/database/row_cursor.h"
#include "services/database/statement_cache.h"
#include "services/database/synced_table.h"
#include "services/database/table_slices.h"
#include "services/store_errors.h"

#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {

const SyncedTable ordersTable(QStringLiteral("orders"));

QList<Order> readOrders(const QString& sql) {
    return RowCursor::readAll<Order>(DatabaseService::db(), sql, {}, &Order::fromSource);
}
} // namespace

OrderService& OrderService::instance() {
    static OrderService service;
    return service;
}

void OrderService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

qint64 OrderService::addOrder(const Order& order) {
    return StoreErrors::wrap(QStringLiteral("Add order failed: "),
                             [&order] { return ordersTable.insertUnsent(order.toMap()); });
}

QList<Order> OrderService::getAllOrders() {
    return StoreErrors::wrap(QStringLiteral("Get orders failed: "), [] {
        return readOrders(QStringLiteral("SELECT * FROM orders ORDER BY createdOn DESC"));
    });
}

qint64 OrderService::getOrdersCount() {
    return StoreErrors::wrap(QStringLiteral("Get orders count failed: "), [] {
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) as count FROM orders"));
    });
}

QList<Order> OrderService::getUnsyncedOrders() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced orders failed: "), [] {
        return readOrders(QStringLiteral("SELECT * FROM orders WHERE isSynced = 0"));
    });
}

QList<Order> OrderService::getUnsyncedOrdersAfter(qint64 afterId, int limit) {
    return StoreErrors::wrap(QStringLiteral("Get unsynced orders failed: "), [afterId, limit] {
        return RowCursor::readAll<Order>(DatabaseService::db(),
                                         QStringLiteral("SELECT * FROM orders WHERE isSynced = 0 AND id > ? "
                                                        "ORDER BY id LIMIT ?"),
                                         {QVariant::fromValue<qlonglong>(afterId), limit}, &Order::fromSource);
    });
}

std::optional<Order> OrderService::getOrderById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get order failed: "), [id] {
        return RowCursor::readOne<Order>(DatabaseService::db(), QStringLiteral("SELECT * FROM orders WHERE id = ?"),
                                         {SqlRows::id(id)}, &Order::fromSource);
    });
}

void OrderService::markSynced(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "),
                      [id, serverId] { ordersTable.markSynced(id, serverId); });
}

void OrderService::markSent(const Order& sent, std::optional<qint64> serverId) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [&sent, serverId] {
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("UPDATE orders SET items = ?, serverId = COALESCE(?, serverId), isSynced = 1 "
                           "WHERE id = ?"),
            {sent.itemsJson(), serverId ? QVariant::fromValue<qlonglong>(*serverId) : QVariant(),
             SqlRows::id(sent.id.value_or(0))});
    });
}

QHash<qint64, std::optional<qint64>> OrderService::productServerIds(const QList<qint64>& localIds) {
    return StoreErrors::wrap(QStringLiteral("Get products failed: "), [&localIds] {
        QHash<qint64, std::optional<qint64>> found;
        for (const qint64 localId : localIds) {
            const std::optional<RowMap> row = SqlRows::queryOne(
                DatabaseService::db(), QStringLiteral("SELECT serverId FROM products WHERE id = ?"),
                {SqlRows::id(localId)});
            if (row) {
                const QVariant serverId = row->value(QStringLiteral("serverId"));
                found.insert(localId, serverId.isValid() ? std::optional<qint64>(serverId.toLongLong())
                                                         : std::nullopt);
            }
        }
        return found;
    });
}

void OrderService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { ordersTable.markSynced(id); });
}

void OrderService::insertFullOrders(const QJsonArray& orders) {
    StoreErrors::wrap({}, [&orders] {
        // Every order is read first, so that one the reader refuses stops the pull before anything is
        // written.
        QList<QVariantMap> rows;
        rows.reserve(orders.size());
        for (const QJsonValue& element : orders) {
            rows.append(Order::fromServerJson(element.toObject()).toMap());
        }
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        SqlRows::insertAll(database, QStringLiteral("orders"), rows, SqlRows::Conflict::Replace);
        transaction.commit();
    });
}

namespace {

// The history's filter and its arguments; nothing for a search of blanks alone.
std::pair<QString, QVariantList> historyFilterOf(const QString& search) {
    if (search.trimmed().isEmpty()) {
        return {};
    }
    const QString needle = search.toLower();
    return {QStringLiteral("(instr(lower(orderNumber), ?) > 0 OR instr(lower(COALESCE(customerName, '')), ?) > 0)"),
            {needle, needle}};
}

} // namespace

QList<OrderService::HistoryRow> OrderService::getOrdersPage(const QString& search, const std::optional<PageKey>& after,
                                                             int limit) {
    return StoreErrors::wrap(QStringLiteral("Get orders failed: "), [&] {
        auto [filter, arguments] = historyFilterOf(search);
        QStringList conditions;
        if (!filter.isEmpty()) {
            conditions << filter;
        }
        if (after) {
            conditions << QStringLiteral("(createdOn, id) < (?, ?)");
            arguments << after->createdOn << SqlRows::id(after->id);
        }
        arguments << limit;
        const QString where =
            conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        StatementCache::Lease lease = StatementCache::prepare(
            DatabaseService::db(),
            QStringLiteral("SELECT id, orderNumber, customerName, "
                           "CASE WHEN json_valid(items) THEN json_array_length(items) ELSE 0 END, totalAmount, "
                           "paymentMethod, status, createdOn FROM orders INDEXED BY idx_orders_created") +
                where + QStringLiteral(" ORDER BY createdOn DESC, id DESC LIMIT ?"));
        PreparedStatement& statement = lease.statement();
        statement.bindAll(arguments);
        QList<HistoryRow> rows;
        rows.reserve(limit);
        while (statement.step()) {
            HistoryRow row;
            row.id = statement.integer(0);
            row.orderNumber = statement.text(1);
            if (statement.type(2) != SQLITE_NULL) {
                row.customerName = statement.text(2);
            }
            row.itemCount = statement.integer(3);
            row.totalAmount = statement.real(4);
            row.paymentMethod = statement.text(5);
            row.status = statement.text(6);
            row.createdOn = statement.text(7);
            rows.append(row);
        }
        return rows;
    });
}

namespace {

// The count and the sum of every order the filter keeps, along the orders table (in one statement
// where that holds up no write, else in slices of rowids: TableSlices::forEachRange): the filter
// looks at the order's number and its customer, which the figures index lacks.
OrderService::Summary summaryAlongTable(SQLite::Database& db, const QString& filter, const QVariantList& arguments) {
    const QString sql = QStringLiteral("SELECT totalAmount FROM orders WHERE rowid > ? AND rowid <= ?") +
                        (filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter);
    OrderService::Summary summary;
    // A slice of orders takes about a millisecond to add up.
    constexpr int ordersPerSlice = 2000;
    TableSlices::forEachRange(db, QStringLiteral("orders"), ordersPerSlice,
                              [&](const QVariant& after, const QVariant& last) {
                                  QVariantList bound{after, last};
                                  bound.append(arguments);
                                  const MoneyTotals part = MoneyTotals::of(db, sql, bound);
                                  summary.count += part.rows;
                                  summary.total += part.sums.value(0);
                              });
    return summary;
}

// The count and the sum of every order, read from the index of the orders' figures alone (it holds
// each total beside the order's time and id, in a fraction of the table's pages) in slices of its
// entries, in its order: each slice is one short statement that goes on after the last entry of
// the slice before, so that a commit waits for one slice at most (see TableSlices).
OrderService::Summary summaryAlongFiguresIndex(SQLite::Database& db) {
    // Entries per slice: a few dozen pages of the index, well within a millisecond.
    constexpr int entriesPerSlice = 2000;
    const QString select =
        QStringLiteral("SELECT totalAmount, createdOn, id FROM orders INDEXED BY %1 ").arg(OrderFiguresIndex::name);
    const QString order = QStringLiteral(" ORDER BY createdOn, id LIMIT ?");
    const QString firstSql = select + order;
    const QString nextSql = select + QStringLiteral("WHERE (createdOn, id) > (?, ?)") + order;
    OrderService::Summary summary;
    // The last entry read: its time as stored, and its id.
    PreparedStatement::KeptValue lastCreatedOn;
    qint64 lastId = 0;
    for (bool first = true;; first = false) {
        const StatementCache::Lease lease = StatementCache::prepare(db, first ? firstSql : nextSql);
        PreparedStatement& slice = lease.statement();
        int limitIndex = 1;
        if (!first) {
            slice.bind(1, lastCreatedOn);
            slice.bind(2, QVariant::fromValue<qlonglong>(lastId));
            limitIndex = 3;
        }
        slice.bind(limitIndex, entriesPerSlice);
        int entries = 0;
        while (slice.step()) {
            summary.total += MoneyTotals::amountAt(slice, 0);
            if (++entries == entriesPerSlice) {
                lastCreatedOn = slice.keptValue(1);
                lastId = slice.integer(2);
            }
        }
        summary.count += entries;
        if (entries < entriesPerSlice) {
            return summary;
        }
    }
}

// The same count and sum in one statement, where it holds up no write (the database reader's read in
// one read transaction): along the figures index when there is no filter and the file has it.
OrderService::Summary summaryInOneStatement(SQLite::Database& db, bool alongFiguresIndex, const QString& filter,
                                            const QVariantList& arguments) {
    const MoneyTotals totals = MoneyTotals::of(
        db,
        QStringLiteral("SELECT totalAmount FROM orders") +
            (alongFiguresIndex ? QStringLiteral(" INDEXED BY ") + OrderFiguresIndex::name : QString()) +
            (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter),
        arguments);
    OrderService::Summary summary;
    summary.count = totals.rows;
    summary.total = totals.sums.value(0);
    return summary;
}

} // namespace

OrderService::Summary OrderService::getOrdersSummary(SQLite::Database& db, const QString& search) {
    return StoreErrors::wrap(QStringLiteral("Get orders failed: "), [&] {
        const auto [filter, arguments] = historyFilterOf(search);
        // A file of an earlier build gets the figures index later, off the interface thread: until
        // then the table itself is read.
        const bool alongFiguresIndex = filter.isEmpty() && OrderFiguresIndex::exists(db);
        if (TableSlices::oneStatementHoldsNoWrite()) {
            return summaryInOneStatement(db, alongFiguresIndex, filter, arguments);
        }
        if (alongFiguresIndex) {
            return summaryAlongFiguresIndex(db);
        }
        return summaryAlongTable(db, filter, arguments);
    });
}
