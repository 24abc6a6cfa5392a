#pragma once

#include "models/order.h"

#include <QJsonArray>
#include <QList>
#include <optional>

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
    std::optional<Order> getOrderById(qint64 id);
    void updateSyncStatus(qint64 id);
    // The server confirmed the order under its own id: both are stored together.
    void markSynced(qint64 id, qint64 serverId);
    // Stores the server's orders as synced (insert or replace on id and order number), in one
    // transaction: an order that cannot be read stores none of them. The server's "id" becomes the
    // local id and, unless the object names its own "serverId", the server id as well.
    void insertFullOrders(const QJsonArray& orders);

private:
    OrderService() = default;
};
