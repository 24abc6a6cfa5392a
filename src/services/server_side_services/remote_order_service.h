#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account server's "/orders" resource. Every request sends the JSON content type. A refused
// list or create is first shown to the session manager, which ends the session when the server says
// it was taken over or the account locked; the operation fails all the same.
class RemoteOrderService {
public:
    // Every order of the shop, read up to the answer limit of the whole histories. Raises "Failed to
    // fetch orders".
    static QCoro::Task<QJsonArray> getOrders(QString token);
    // Sends the order map built by the till. Raises "Failed to create order".
    static QCoro::Task<QJsonObject> createOrder(QJsonObject order, QString token,
                                                QString idempotencyKey = {});
    // Raises "Failed to delete order" (no session check).
    static QCoro::Task<bool> deleteOrder(qint64 id, QString token);
};
