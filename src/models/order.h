#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// A completed sale of the till: a row of the orders table or an order object of the server. The
// lines ride along in "items", stored as JSON text; their layout belongs to the till.
struct Order {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> userId;
    QString orderNumber;
    std::optional<qint64> customerId;
    std::optional<QString> customerName;
    QList<QVariantMap> items;
    double subtotal = 0;
    double shipping = 0;
    double tax = 0;
    double discount = 0;
    double roundoff = 0;
    double totalAmount = 0;
    double cashReceived = 0;
    double changeAmount = 0;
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
