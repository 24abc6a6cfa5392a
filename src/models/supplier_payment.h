#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A payment made to a supplier (one row of "supplier_payments"), applied to one purchase or on
// account. Read leniently.
struct SupplierPayment {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 supplierId = 0;
    std::optional<qint64> purchaseId;
    Money amount;
    QDateTime paymentDate = QDateTime::currentDateTime(); // only the day is kept
    QString method = QStringLiteral("Cash");
    std::optional<QString> reference;
    std::optional<QString> note;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    static SupplierPayment fromMap(const QVariantMap& map);
    // The row; "id" only when the payment has one.
    QVariantMap toMap() const;
    // The server body; the supplier is named by the request's path.
    QJsonObject toJson() const;
};
