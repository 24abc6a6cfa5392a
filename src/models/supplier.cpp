/*
 * Builds a supplier from a database row or from an object of the server's list. Both paths share
 * the name and address readers inherited from Contact, and differ in how they treat ids, dates and
 * the sync flag.
 */
#include "models/supplier.h"

#include "core/values/value_reader.h"

Supplier Supplier::fromMap(const QVariantMap& map) {
    Supplier supplier;
    supplier.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    supplier.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    supplier.readName(map);
    supplier.email = textOf(map, "email");
    supplier.readAddress(map);
    supplier.status = ValueReader::flag(map.value(QStringLiteral("status")));
    supplier.imagePath =
        ValueReader::optionalText(map.value(QStringLiteral("imagePath")), QStringLiteral("imagePath"));
    supplier.createdOn =
        ValueReader::dateTimeOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    supplier.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return supplier;
}

Supplier Supplier::fromServerJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    Supplier supplier;
    // The server's "id" goes to serverId and the local id stays unset, so the caller has to match
    // the supplier to a local row.
    supplier.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    supplier.readName(map);
    supplier.email = ValueReader::optionalText(map.value(QStringLiteral("email")), QStringLiteral("email"));
    supplier.readAddress(map);
    // Status is taken from the JSON object itself, not from the converted map, and has its own
    // reader because the row's flag reader serves the database form.
    supplier.status = serverStatus(object.value(QStringLiteral("status")));
    supplier.imagePath = textOf(map, "image");
    // Here the date is required, whereas a row without one reads as now.
    supplier.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    supplier.isSynced = 1;
    return supplier;
}

Supplier Supplier::copyWith(std::optional<qint64> newId) const {
    Supplier copy = *this;
    // The argument is assigned as it is, so passing nothing clears the id rather than keeping it.
    copy.id = newId;
    return copy;
}
