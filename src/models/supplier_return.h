#pragma once

#include "core/values/money.h"
#include "models/supplier_return_item.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// How a supplier settles returned goods. Stored and sent as "credit_note", "refund", "replacement".
enum class ReturnSettlement { creditNote, refund, replacement };

namespace ReturnSettlements {
QString word(ReturnSettlement settlement);
// "refund" and "replacement" are read as such; any other word, or none, is a credit note.
ReturnSettlement fromWord(const QVariant& word);
// "ReturnSettlement." followed by the value's name.
QString name(ReturnSettlement settlement);
} // namespace ReturnSettlements

// Goods returned to a supplier (one row of "supplier_returns") with the returned lines. Read
// leniently.
struct SupplierReturn {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 supplierId = 0;
    std::optional<qint64> purchaseId;
    std::optional<QString> reference;
    QDateTime returnDate = QDateTime::currentDateTime(); // only the day is kept
    Money totalAmount;
    ReturnSettlement settlement = ReturnSettlement::creditNote;
    QString status = QStringLiteral("Completed");
    std::optional<QString> note;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;
    QList<SupplierReturnItem> items;

    static SupplierReturn fromMap(const QVariantMap& map, const QList<SupplierReturnItem>& items = {});
    // The row without the lines, the total as a REAL number; "id" only when the return has one.
    QVariantMap toMap() const;
    // The server body with the lines, without the total and the status.
    QJsonObject toJson() const;
};
