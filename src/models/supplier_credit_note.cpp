/*
 * Converts a supplier credit note between its database row and the struct, and builds the JSON
 * body for the server. Ids of the note itself are read strictly and the other columns leniently.
 * The row and the body share their date and amount formats, but the body leaves out the local
 * bookkeeping.
 */
#include "models/supplier_credit_note.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

SupplierCreditNote SupplierCreditNote::fromMap(const QVariantMap& map) {
    SupplierCreditNote note;
    note.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    note.serverId = ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    note.supplierId = ValueReader::lenientInt(map.value(QStringLiteral("supplierId")));
    // The optional reader keeps a note that belongs to no return apart from one with returnId 0.
    note.returnId = ValueReader::lenientOptionalInt(map.value(QStringLiteral("returnId")));
    note.amount = Money::fromDouble(ValueReader::lenientDouble(map.value(QStringLiteral("amount"))));
    note.noteDate = ValueReader::lenientDateTime(map.value(QStringLiteral("noteDate")));
    note.reason = ValueReader::anyText(map.value(QStringLiteral("reason")));
    note.reference = ValueReader::anyText(map.value(QStringLiteral("reference")));
    // A note without a status counts as Open and so lowers the balance: an amount of 500 gives a
    // ledger line of -500. The ledger compares the text exactly, so "open" would give a line of 0.
    note.status = ValueReader::anyText(map.value(QStringLiteral("status"))).value_or(QStringLiteral("Open"));
    note.createdOn = ValueReader::lenientDateTime(map.value(QStringLiteral("createdOn")));
    note.isSynced = static_cast<int>(ValueReader::lenientInt(map.value(QStringLiteral("isSynced"))));
    return note;
}

QVariantMap SupplierCreditNote::toMap() const {
    // noteDate loses its time here: 5 March 2024 at 14:30 is written as "2024-03-05". createdOn
    // goes through IsoDateTime instead.
    QVariantMap map{{QStringLiteral("serverId"), RowValues::orNull(serverId)},
                    {QStringLiteral("supplierId"), supplierId},
                    {QStringLiteral("returnId"), RowValues::orNull(returnId)},
                    {QStringLiteral("amount"), amount.toDouble()},
                    {QStringLiteral("noteDate"), noteDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
                    {QStringLiteral("reason"), RowValues::orNull(reason)},
                    {QStringLiteral("reference"), RowValues::orNull(reference)},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                    {QStringLiteral("isSynced"), isSynced}};
    // A note without an id gets no "id" key at all, unlike Sim::toMap, which writes a null.
    if (id) {
        map.insert(QStringLiteral("id"), *id);
    }
    return map;
}

QJsonObject SupplierCreditNote::toJson() const {
    // The supplier, both of the note's ids, createdOn and isSynced are not in the body, so the
    // request has to name the supplier in another way.
    return QJsonObject{{QStringLiteral("returnId"), RowValues::jsonOrNull(returnId)},
                       {QStringLiteral("amount"), amount.toDouble()},
                       {QStringLiteral("noteDate"), noteDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
                       {QStringLiteral("reason"), RowValues::jsonOrNull(reason)},
                       {QStringLiteral("reference"), RowValues::jsonOrNull(reference)},
                       {QStringLiteral("status"), status}};
}
