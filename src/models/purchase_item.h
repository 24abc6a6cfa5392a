#pragma once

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
    double purchasePrice = 0;
    double discount = 0;
    double taxPercentage = 0;
    double taxAmount = 0;
    double unitCost = 0;
    double totalCost = 0;

    static PurchaseItem fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
    // The server form of the line: no id and no purchase id.
    QJsonObject toJson() const;
};
