/*
 * Converts a supplier payment between its database row and the struct, and builds the JSON body
 * for the server. The payment's own ids are read strictly, the other columns leniently. Row and
 * body write the payment date as a day without a time, so payments of one day cannot be ordered by
 * it once stored.
 */
#include "models/supplier_payment.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

SupplierPayment SupplierPayment::fromMap(const QVariantMap& map) {
    SupplierPayment payment;
    payment.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    payment.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    payment.supplierId = ValueReader::lenientInt(map.value(QStringLiteral("supplierId")));
    // Unset means a payment on account, so an absent purchase must not become 0.
    payment.purchaseId = ValueReader::lenientOptionalInt(map.value(QStringLiteral("purchaseId")));
    // The amount keeps the sign it is stored with; the ledger negates it when it builds the
    // payment's line, so 300 paid lowers the net balance by 300.
    payment.amount = Money::fromDouble(ValueReader::lenientDouble(map.value(QStringLiteral("amount"))));
    payment.paymentDate = ValueReader::lenientDateTime(map.value(QStringLiteral("paymentDate")));
    // Only an absent method becomes "Cash", the same default a new payment has.
    payment.method =
        ValueReader::anyText(map.value(QStringLiteral("method"))).value_or(QStringLiteral("Cash"));
    payment.reference = ValueReader::anyText(map.value(QStringLiteral("reference")));
    payment.note = ValueReader::anyText(map.value(QStringLiteral("note")));
    payment.createdOn = ValueReader::lenientDateTime(map.value(QStringLiteral("createdOn")));
    payment.isSynced = static_cast<int>(ValueReader::lenientInt(map.value(QStringLiteral("isSynced"))));
    return payment;
}

QVariantMap SupplierPayment::toMap() const {
    // paymentDate is cut to its day: payments made at 09:00 and 17:00 on 5 March 2024 are both
    // written as "2024-03-05".
    QVariantMap map{
        {QStringLiteral("serverId"), RowValues::orNull(serverId)},
        {QStringLiteral("supplierId"), supplierId},
        {QStringLiteral("purchaseId"), RowValues::orNull(purchaseId)},
        {QStringLiteral("amount"), amount.toDouble()},
        {QStringLiteral("paymentDate"), paymentDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("method"), method},
        {QStringLiteral("reference"), RowValues::orNull(reference)},
        {QStringLiteral("note"), RowValues::orNull(note)},
        {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
        {QStringLiteral("isSynced"), isSynced}};
    // The key is added only for a payment that has an id, so the map of a new one does not mention
    // the column.
    if (id) {
        map.insert(QStringLiteral("id"), *id);
    }
    return map;
}

QJsonObject SupplierPayment::toJson() const {
    // An unset purchase, reference or note is still sent, as a JSON null, so the body has the same
    // keys for each payment.
    return QJsonObject{
        {QStringLiteral("purchaseId"), RowValues::jsonOrNull(purchaseId)},
        {QStringLiteral("amount"), amount.toDouble()},
        {QStringLiteral("paymentDate"), paymentDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("method"), method},
        {QStringLiteral("reference"), RowValues::jsonOrNull(reference)},
        {QStringLiteral("note"), RowValues::jsonOrNull(note)}};
}
