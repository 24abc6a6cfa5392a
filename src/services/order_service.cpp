#include "services/order_service.h"

#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <QJsonObject>
#include <SQLiteCpp/Database.h>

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
            const QVariantMap object = element.toObject().toVariantMap();
            Order order = Order::fromMap(object);
            if (!order.serverId) {
                order.serverId = order.id;
            }
            QVariantMap row = order.toMap();
            row.insert(QStringLiteral("isSynced"), 1);
            rows.append(row);
        }
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        SqlRows::insertAll(database, QStringLiteral("orders"), rows, SqlRows::Conflict::Replace);
        transaction.commit();
    });
}
