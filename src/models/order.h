#pragma once

#include "core/values/money.h"
#include "models/order_line.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// A completed sale of the till: a row of the orders table or an order object of the server. The
// lines ride along in "items", stored as JSON text (OrderLine). Amounts are REAL columns and JSON
// numbers, read into money as the row is read.
struct Order {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> userId;
    QString orderNumber;
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    QList<OrderLine> items;
    Money subtotal;
    Money shipping;
    Money tax;
    Money discount;
    Money roundoff;
    Money totalAmount;
    Money cashReceived;
    Money changeAmount;
    QString paymentMethod;
    QString status = QStringLiteral("pending");
    QDateTime createdOn; // an unset time is written as the moment of writing
    qint64 isSynced = 0;

    // The row: every field under its name, "items" as JSON text, nothing as NULL.
    QVariantMap toMap() const;
    // The lines as the JSON text the row holds.
    QString itemsJson() const;

    // Reads strictly: "orderNumber" must be text, "createdOn" a readable date, amounts numbers (0 when
    // missing), "items" missing or a text holding a JSON array of objects.
    static Order fromMap(const QVariantMap& map);
    // Reads one order of the server's list as fromMap does; the server's "id" is also the server id
    // when the order names none, and the order counts as synced.
    static Order fromServerJson(const QJsonObject& object);
    static Order fromSource(const ValueSource& source);
};
