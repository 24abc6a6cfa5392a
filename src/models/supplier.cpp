#include "models/supplier.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

#include <QJsonValue>

namespace {
QString textOf(const QVariantMap& map, const char* key) {
    const QString field = QString::fromLatin1(key);
    return ValueReader::text(map.value(field), field);
}
} // namespace

Supplier Supplier::fromMap(const QVariantMap& map) {
    Supplier supplier;
    supplier.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    supplier.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    supplier.firstName = textOf(map, "firstName");
    supplier.lastName = textOf(map, "lastName");
    supplier.email = textOf(map, "email");
    supplier.phone = textOf(map, "phone");
    supplier.address = textOf(map, "address");
    supplier.city = textOf(map, "city");
    supplier.state = textOf(map, "state");
    supplier.country = textOf(map, "country");
    supplier.postalCode = textOf(map, "postalCode");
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

QVariantMap Supplier::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("firstName"), firstName},
                       {QStringLiteral("lastName"), lastName},
                       {QStringLiteral("email"), RowValues::orNull(email)},
                       {QStringLiteral("phone"), phone},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("city"), city},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("country"), country},
                       {QStringLiteral("postalCode"), postalCode},
                       {QStringLiteral("status"), status ? 1 : 0},
                       {QStringLiteral("imagePath"), RowValues::orNull(imagePath)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                       {QStringLiteral("isSynced"), isSynced}};
}

Supplier Supplier::fromServerJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    Supplier supplier;
    supplier.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    supplier.firstName = textOf(map, "firstName");
    supplier.lastName = textOf(map, "lastName");
    supplier.email = ValueReader::optionalText(map.value(QStringLiteral("email")), QStringLiteral("email"));
    supplier.phone = textOf(map, "phone");
    supplier.address = textOf(map, "address");
    supplier.city = textOf(map, "city");
    supplier.state = textOf(map, "state");
    supplier.country = textOf(map, "country");
    supplier.postalCode = textOf(map, "postalCode");
    // The server sends 1 or "1" for an active supplier; a JSON true is not its word for it.
    const QJsonValue status = object.value(QStringLiteral("status"));
    supplier.status = status.isString() ? status.toString() == QLatin1String("1")
                                        : status.isDouble() && status.toDouble() == 1.0;
    supplier.imagePath = textOf(map, "image");
    supplier.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    supplier.isSynced = 1;
    return supplier;
}

Supplier Supplier::copyWith(std::optional<qint64> newId) const {
    Supplier copy = *this;
    copy.id = newId;
    return copy;
}
