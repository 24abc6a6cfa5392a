#pragma once

#include "core/values/money.h"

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
    Money unitCost;

    // quantity × unitCost.
    Money totalCost() const;

    static SupplierReturnItem fromMap(const QVariantMap& map);
    // The row, with the derived "totalCost" and amounts as REAL numbers; "id" only when the line has one.
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};
