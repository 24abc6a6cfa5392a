#pragma once

#include "core/values/money.h"
#include "models/order.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <optional>

namespace SQLite {
class Database;
}

// The till's completed sales in the local database. One process-wide instance; every operation
// takes the shared connection afresh.
class OrderService {
public:
    static OrderService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Stores the order as not yet synced; answers its local id.
    qint64 addOrder(const Order& order);
    // Newest first.
    QList<Order> getAllOrders();
    qint64 getOrdersCount();
    QList<Order> getUnsyncedOrders();
    // At most `limit` unsynced orders whose local id is above `afterId`, by id.
    QList<Order> getUnsyncedOrdersAfter(qint64 afterId, int limit);
    std::optional<Order> getOrderById(qint64 id);
    void updateSyncStatus(qint64 id);
    // The server confirmed the order under its own id: both are stored together.
    void markSynced(qint64 id, qint64 serverId);
    // The server took the order as sent: its row is marked synced with the lines as they were sent,
    // and with the server's id when it answered one.
    void markSent(const Order& sent, std::optional<qint64> serverId);
    // The catalogue products of these local ids that are still stored, each with its server id (none
    // while the server does not know it yet).
    QHash<qint64, std::optional<qint64>> productServerIds(const QList<qint64>& localIds);
    // Stores the server's orders as synced (insert or replace on id and order number), in one
    // transaction: an order that cannot be read stores none of them. The server's "id" becomes the
    // local id and, unless the object names its own "serverId", the server id as well.
    void insertFullOrders(const QJsonArray& orders);

    // --- The sales history: pages of orders newest first (createdOn, then id, both descending),
    // optionally only those whose number or customer name, lower-cased, contains the search text
    // (lower-cased, not trimmed; a text of blanks alone filters nothing).
    struct PageKey {
        QString createdOn; // the canonical text of the last row's createdOn
        qint64 id = 0;
    };
    struct Summary {
        qint64 count = 0;
        Money total;
    };
    // What the history's list shows of an order; the whole order is read by id when needed.
    struct HistoryRow {
        qint64 id = 0;
        QString orderNumber;
        std::optional<QString> customerName;
        qint64 itemCount = 0; // 0 when the stored lines are not a JSON array
        double totalAmount = 0;
        QString paymentMethod;
        QString status;
        QString createdOn; // as stored: the canonical local text
    };
    // The orders after the key (from the newest when none), at most limit of them.
    QList<HistoryRow> getOrdersPage(const QString& search, const std::optional<PageKey>& after, int limit);
    // The number and the sum of totalAmount of every order the search keeps, each amount read as
    // Money, so the sum is exact to the minor unit. Read on the given connection (the database
    // reader's; the history screen reads it there) from the orders' figures index when nothing is
    // searched and the file has it, else from the table: in one statement where that holds up no
    // write (TableSlices::oneStatementHoldsNoWrite), else in short slices.
    Summary getOrdersSummary(SQLite::Database& db, const QString& search);
    static PageKey pageKeyOf(const HistoryRow& row) { return {row.createdOn, row.id}; }

private:
    OrderService() = default;
};
