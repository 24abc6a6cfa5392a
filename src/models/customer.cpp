#include "models/customer.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

#include <QJsonValue>

namespace {
QString textOf(const QVariantMap& map, const char* key) {
    const QString field = QString::fromLatin1(key);
    return ValueReader::text(map.value(field), field);
}

void readContact(Customer& customer, const QVariantMap& map) {
    customer.firstName = textOf(map, "firstName");
    customer.lastName = textOf(map, "lastName");
    customer.phone = textOf(map, "phone");
    customer.address = textOf(map, "address");
    customer.city = textOf(map, "city");
    customer.state = textOf(map, "state");
    customer.country = textOf(map, "country");
    customer.postalCode = textOf(map, "postalCode");
}
} // namespace

Customer Customer::fromMap(const QVariantMap& map) {
    Customer customer;
    customer.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    customer.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    readContact(customer, map);
    customer.email = textOf(map, "email");
    customer.status = ValueReader::flag(map.value(QStringLiteral("status")));
    customer.imagePath =
        ValueReader::optionalText(map.value(QStringLiteral("imagePath")), QStringLiteral("imagePath"));
    customer.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    customer.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return customer;
}

QVariantMap Customer::toMap() const {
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

Customer Customer::fromServerJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    Customer customer;
    customer.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    readContact(customer, map);
    customer.email = ValueReader::optionalText(map.value(QStringLiteral("email")), QStringLiteral("email"));
    // The server sends 1 or "1" for an active customer; a JSON true is not its word for it.
    const QJsonValue status = object.value(QStringLiteral("status"));
    customer.status = status.isString() ? status.toString() == QLatin1String("1")
                                        : status.isDouble() && status.toDouble() == 1.0;
    customer.imagePath = ValueReader::anyText(map.value(QStringLiteral("image"))).value_or(QString());
    customer.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    customer.isSynced = 1;
    return customer;
}
