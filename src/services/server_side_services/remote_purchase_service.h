#pragma once

#include "models/purchase.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account server's purchases ("/purchases"), sent as JSON with their lines (the body that
// Purchase::toServerJson makes). Every operation succeeds only on status 200 and raises its fixed
// text otherwise; a time-out or a transport failure reaches the caller as raised.
class RemotePurchaseService {
public:
    // Raises "Failed to fetch purchases".
    static QCoro::Task<QJsonArray> getPurchases(QString token);
    // The answer object; its integer "id" is the new server id. Raises "Failed to create purchase".
    static QCoro::Task<QJsonObject> createPurchase(QJsonObject body, QString token,
                                                   QString idempotencyKey = {});
    // Raises "Failed to update purchase".
    static QCoro::Task<bool> updatePurchase(qint64 serverId, QJsonObject body, QString token);
    // Raises "Failed to delete purchase".
    static QCoro::Task<bool> deletePurchase(qint64 serverId, QString token);
};
