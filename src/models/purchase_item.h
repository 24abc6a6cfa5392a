#pragma once

#include "core/values/money.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One line of a purchase (one row of "purchase_items").
struct PurchaseItem {
    std::optional<qint64> id;
    std::optional<qint64> purchaseId;
    qint64 productId = 0;
    QString productName;
    int quantity = 0;
    Money purchasePrice;
    Money discount;
    double taxPercentage = 0;
    Money taxAmount;
    Money unitCost;
    Money totalCost;

    static PurchaseItem fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // The server form of the line: no id and no purchase id.
    QJsonObject toJson() const;
};
