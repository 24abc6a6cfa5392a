#pragma once

#include "models/purchase_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// A bill of goods received from a supplier (one row of "purchases") with its lines. Read strictly:
// an amount given as text or a date that does not parse fails the read.
struct Purchase {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 supplierId = 0;
    QString supplierName;
    QDateTime purchaseDate = QDateTime::currentDateTime();
    QString reference; // empty when the bill has none (NULL in the row)
    QList<PurchaseItem> items;
    double orderTax = 0;
    double discount = 0;
    double shipping = 0;
    QString status = QStringLiteral("Pending");
    QString paymentStatus = QStringLiteral("Unpaid");
    std::optional<QString> description;
    double subtotal = 0;
    double totalAmount = 0;
    double paidAmount = 0;
    double dueAmount = 0;
    bool status_ = true;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    // A row or a server object; the lines are not read (the list starts empty).
    static Purchase fromMap(const QVariantMap& map);
    // The row, without the lines.
    QVariantMap toMap() const;
    // The server body, lines included.
    QJsonObject toJson() const;
};
