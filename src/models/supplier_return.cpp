/*
 * Converts a supplier return from a row to a struct, and from the struct to a row or to the JSON
 * body for the server, with the settlement's words as helpers. The returned lines take their own
 * path: fromMap gets them ready-made from its caller, toMap leaves them out and toJson embeds
 * them. A caller that stores a return therefore has to store its lines separately. fromWord undoes
 * word for all three settlements, so a stored settlement reads back unchanged.
 */
#include "models/supplier_return.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

#include <QJsonArray>

// The credit note leaves the switch and shares the final return, which also covers a value outside
// the enum. With no default label, a compiler can warn when a new settlement is not handled here.
QString ReturnSettlements::word(ReturnSettlement settlement) {
    switch (settlement) {
    case ReturnSettlement::refund:
        return QStringLiteral("refund");
    case ReturnSettlement::replacement:
        return QStringLiteral("replacement");
    case ReturnSettlement::creditNote:
        break;
    }
    return QStringLiteral("credit_note");
}

// The comparison is case-sensitive, and an unknown word raises nothing. A new settlement needs a
// branch here as well as in word and name, or its stored rows would read back as credit notes.
ReturnSettlement ReturnSettlements::fromWord(const QVariant& word) {
    const QString text = ValueReader::anyText(word).value_or(QString());
    if (text == QLatin1String("refund")) {
        return ReturnSettlement::refund;
    }
    if (text == QLatin1String("replacement")) {
        return ReturnSettlement::replacement;
    }
    return ReturnSettlement::creditNote;
}

QString ReturnSettlements::name(ReturnSettlement settlement) {
    switch (settlement) {
    case ReturnSettlement::refund:
        return QStringLiteral("ReturnSettlement.refund");
    case ReturnSettlement::replacement:
        return QStringLiteral("ReturnSettlement.replacement");
    case ReturnSettlement::creditNote:
        break;
    }
    return QStringLiteral("ReturnSettlement.creditNote");
}

SupplierReturn SupplierReturn::fromMap(const QVariantMap& map, const QList<SupplierReturnItem>& items) {
    SupplierReturn result;
    // Both ids stay optional, so a return that has no id yet can be told apart from a stored one;
    // toMap relies on this.
    result.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    result.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    result.supplierId = ValueReader::lenientInt(map.value(QStringLiteral("supplierId")));
    result.purchaseId = ValueReader::lenientOptionalInt(map.value(QStringLiteral("purchaseId")));
    result.reference = ValueReader::anyText(map.value(QStringLiteral("reference")));
    result.returnDate = ValueReader::lenientDateTime(map.value(QStringLiteral("returnDate")));
    result.totalAmount =
        Money::fromDouble(ValueReader::lenientDouble(map.value(QStringLiteral("totalAmount"))));
    result.settlement = ReturnSettlements::fromWord(map.value(QStringLiteral("settlement")));
    // "Completed" stands in only when the reader yields no text; it repeats the struct's own
    // default, so the two should change together.
    result.status =
        ValueReader::anyText(map.value(QStringLiteral("status"))).value_or(QStringLiteral("Completed"));
    result.note = ValueReader::anyText(map.value(QStringLiteral("note")));
    result.createdOn = ValueReader::lenientDateTime(map.value(QStringLiteral("createdOn")));
    result.isSynced = static_cast<int>(ValueReader::lenientInt(map.value(QStringLiteral("isSynced"))));
    result.items = items;
    return result;
}

// The return date is cut to its day while createdOn goes through the ISO formatter. A return made
// at 14:30 is stored by its day alone, so that hour is gone when the row is read again.
QVariantMap SupplierReturn::toMap() const {
    QVariantMap map{{QStringLiteral("serverId"), RowValues::orNull(serverId)},
                    {QStringLiteral("supplierId"), supplierId},
                    {QStringLiteral("purchaseId"), RowValues::orNull(purchaseId)},
                    {QStringLiteral("reference"), RowValues::orNull(reference)},
                    {QStringLiteral("returnDate"), returnDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
                    {QStringLiteral("totalAmount"), totalAmount.toDouble()},
                    {QStringLiteral("settlement"), ReturnSettlements::word(settlement)},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("note"), RowValues::orNull(note)},
                    {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                    {QStringLiteral("isSynced"), isSynced}};
    // The key is left out when there is no id, unlike "serverId", whose key is present in every
    // row.
    if (id) {
        map.insert(QStringLiteral("id"), *id);
    }
    return map;
}

// The lines keep the order of items, and a return without lines sends an empty array. The
// supplier's id and the return's own two ids are not in the body, so a sender that needs them must
// take them from the struct.
QJsonObject SupplierReturn::toJson() const {
    QJsonArray lines;
    for (const SupplierReturnItem& item : items) {
        lines.append(item.toJson());
    }
    return QJsonObject{
        {QStringLiteral("purchaseId"), RowValues::jsonOrNull(purchaseId)},
        {QStringLiteral("reference"), RowValues::jsonOrNull(reference)},
        {QStringLiteral("returnDate"), returnDate.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("settlement"), ReturnSettlements::word(settlement)},
        {QStringLiteral("note"), RowValues::jsonOrNull(note)},
        {QStringLiteral("items"), lines}};
}
