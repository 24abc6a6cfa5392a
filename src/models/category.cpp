/*
 * Moves a category between its stored row, a query result and the server's list. Rows go through
 * fromSource, with fromMap only wrapping its map. Server objects have a reader of their own,
 * because there "id" means the server's number and the sync flag is not read but set.
 */
#include "models/category.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "models/row_values.h"

QVariantMap Category::toMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("id"), RowValues::orNull(id));
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("serverId"), RowValues::orNull(serverId));
    map.insert(QStringLiteral("status"), status ? 1 : 0);
    // The fallback time is written to the map and not kept in the category; an unset createdOn
    // stays unset after the call.
    map.insert(QStringLiteral("createdOn"),
               createdOn.isValid() ? IsoDateTime::format(createdOn) : IsoDateTime::now());
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    return map;
}

Category Category::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

Category Category::fromSource(const ValueSource& source) {
    Category category;
    category.id = ValueReader::strictInt(source.value(QStringLiteral("id")), QStringLiteral("id"));
    category.serverId =
        ValueReader::strictInt(source.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    category.name = ValueReader::requiredText(source.value(QStringLiteral("name")), QStringLiteral("name"));
    // The flag is true only for one, so another number such as 2 reads as inactive and toMap would
    // then write it back as 0.
    category.status = ValueReader::equalsOne(source.value(QStringLiteral("status")));
    category.createdOn =
        ValueReader::requiredDateTime(source.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    // A row without the flag counts as not synced.
    category.isSynced =
        ValueReader::strictInt(source.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0);
    return category;
}

Category Category::fromServerJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    // The local id stays empty: the server's "id" goes to serverId only, and the two must not be
    // mixed up when the category is matched to a row.
    Category category;
    category.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    category.name = ValueReader::requiredText(map.value(QStringLiteral("name")), QStringLiteral("name"));
    category.status = ValueReader::equalsOne(map.value(QStringLiteral("status")), true);
    category.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    category.isSynced = 1;
    return category;
}
