#pragma once

#include "core/values/money.h"
#include "models/settings.h"
#include "models/supplier_balance.h"
#include "models/supplier_payment.h"

#include <QDate>
#include <QString>
#include <optional>

// What the printed receipt of one payment to a supplier shows, gathered by the caller.
struct SupplierPaymentReceipt {
    // The shop as its settings name it; the name is absent when there are no settings or they
    // name no company (the receipt then prints the program's name), and empty when they hold an
    // empty name. An empty address or phone is left out.
    std::optional<QString> shopName;
    QString shopAddress;
    QString shopPhone;

    QString supplierName;
    QDate paymentDate;
    QString method;
    Money amount;
    // The payment's own number; absent or blank when it has none.
    std::optional<QString> reference;
    // The local id of the bill the payment was made against; absent for a payment on account.
    std::optional<qint64> purchaseId;
    std::optional<QString> note;
    // The supplier's net balance once the payment is counted (positive while the shop owes the
    // supplier); absent when the caller has no figures.
    std::optional<Money> balanceAfter;

    // From the ledger's own records: the figures after the payment (or none), the payment as
    // recorded, the saved shop settings (or none) and the supplier's full name.
    static SupplierPaymentReceipt of(const std::optional<SupplierBalance>& balance,
                                     const SupplierPayment& payment, const std::optional<Settings>& settings,
                                     const QString& supplierName);
};
