/*
 * Stores and restores digital transfers, and gives the rule for how one moves its account's
 * balance. The row mapping carries amount, fee and total as separate figures and does not check
 * them against each other. balanceChange works from the type, amount, fee and fee method alone;
 * the stored total plays no part in it.
 */
#include "models/digital_transaction.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

DigitalTransaction DigitalTransaction::fromMap(const QVariantMap& map) {
    DigitalTransaction transaction;
    transaction.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    transaction.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    // The account is the one required number: a transfer without it could not be applied to any
    // balance, while the ids and the user may be absent.
    transaction.accountId =
        ValueReader::requiredInt(map.value(QStringLiteral("accountId")), QStringLiteral("accountId"));
    transaction.type = ValueReader::text(map.value(QStringLiteral("type")), QStringLiteral("type"));
    transaction.amount = Money::fromDouble(
        ValueReader::strictDouble(map.value(QStringLiteral("amount")), QStringLiteral("amount")).value_or(0));
    transaction.fee = Money::fromDouble(
        ValueReader::strictDouble(map.value(QStringLiteral("fee")), QStringLiteral("fee")).value_or(0));
    // The total is taken as stored, not worked out from amount and fee; a missing one reads as
    // zero even when the other two are present.
    transaction.totalAmount = Money::fromDouble(
        ValueReader::strictDouble(map.value(QStringLiteral("totalAmount")), QStringLiteral("totalAmount"))
            .value_or(0));
    transaction.customerPhone = ValueReader::optionalText(map.value(QStringLiteral("customerPhone")),
                                                          QStringLiteral("customerPhone"));
    transaction.description =
        ValueReader::optionalText(map.value(QStringLiteral("description")), QStringLiteral("description"));
    transaction.paymentMode =
        ValueReader::optionalText(map.value(QStringLiteral("paymentMode")), QStringLiteral("paymentMode"));
    transaction.feePaymentMethod = ValueReader::optionalText(map.value(QStringLiteral("feePaymentMethod")),
                                                             QStringLiteral("feePaymentMethod"));
    transaction.createdOn =
        ValueReader::dateTimeOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    transaction.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    // No user is a valid state and stays empty instead of becoming 0.
    transaction.userId =
        ValueReader::strictInt(map.value(QStringLiteral("userId")), QStringLiteral("userId"));
    return transaction;
}

QVariantMap DigitalTransaction::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("accountId"), accountId},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("amount"), amount.toDouble()},
                       {QStringLiteral("fee"), fee.toDouble()},
                       {QStringLiteral("totalAmount"), totalAmount.toDouble()},
                       {QStringLiteral("customerPhone"), RowValues::orNull(customerPhone)},
                       {QStringLiteral("description"), RowValues::orNull(description)},
                       {QStringLiteral("paymentMode"), RowValues::orNull(paymentMode)},
                       {QStringLiteral("feePaymentMethod"), RowValues::orNull(feePaymentMethod)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                       {QStringLiteral("isSynced"), isSynced},
                       {QStringLiteral("userId"), RowValues::orNull(userId)}};
}

// With an amount of 1000 and a fee of 20 paid by "Account", "Cash In" gives 1000 - 20 = 980 and
// "Cash Out" gives -1000 + 20 = -980. With the fee paid in cash the results are 1000 and -1000.
Money DigitalTransaction::balanceChange() const {
    Money change = type == QLatin1String("Cash In") ? amount : -amount;
    // An empty fee method compares unequal to "Account", so the fee is then left out. A zero or
    // negative fee is ignored as well.
    if (feePaymentMethod == QStringLiteral("Account") && fee.isPositive()) {
        // The two type tests are not mirror images: a type that is neither "Cash In" nor "Cash
        // Out" loses both, here -1000 - 20 = -1020.
        change += type == QLatin1String("Cash Out") ? fee : -fee;
    }
    return change;
}
