#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// A cash-in or cash-out transfer sold at the till through a digital account (one row of
// "digital_transactions"). Read strictly.
struct DigitalTransaction {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 accountId = 0;
    QString type; // "Cash In" or "Cash Out"
    Money amount;
    Money fee;
    Money totalAmount;
    std::optional<QString> customerPhone;
    std::optional<QString> description;
    std::optional<QString> paymentMode;
    std::optional<QString> feePaymentMethod; // "Account" or "Cash"
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;
    // The local user who sold it (a "Cash In" is paid out of that user's drawer); none for a row from
    // the server.
    std::optional<qint64> userId;

    static DigitalTransaction fromMap(const QVariantMap& map);
    // The row, amounts as REAL numbers.
    QVariantMap toMap() const;

    // What the transfer does to its account's balance: the principal (+amount for "Cash In", −amount
    // otherwise) plus the fee when it is paid from the account (+fee for "Cash Out", −fee otherwise).
    Money balanceChange() const;
};
