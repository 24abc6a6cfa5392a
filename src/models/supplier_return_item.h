#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One returned line of a supplier return (one row of "supplier_return_items"). Read leniently.
struct SupplierReturnItem {
    std::optional<qint64> id;
    std::optional<qint64> returnId;
    qint64 productId = 0;
    QString productName;
    int quantity = 0;
    double unitCost = 0;

    // quantity × unitCost, worked out in money.
    double totalCost() const;

    static SupplierReturnItem fromMap(const QVariantMap& map);
    // The row, with the derived "totalCost"; "id" only when the line has one.
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};
