#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A credit held against a supplier (one row of "supplier_credit_notes"), entered by hand or made by a
// return settled by credit. Only a note whose status is exactly "Open" lowers the balance. Read
// leniently.
struct SupplierCreditNote {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 supplierId = 0;
    std::optional<qint64> returnId;
    Money amount;
    QDateTime noteDate = QDateTime::currentDateTime(); // only the day is kept
    std::optional<QString> reason;
    std::optional<QString> reference;
    QString status = QStringLiteral("Open");
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    static SupplierCreditNote fromMap(const QVariantMap& map);
    // The row; "id" only when the note has one.
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};
