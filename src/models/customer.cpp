#include "models/customer.h"

#include "core/value_reader.h"

Customer Customer::fromMap(const QVariantMap& map) {
    Customer customer;
    customer.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    customer.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    customer.readName(map);
    customer.readAddress(map);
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

Customer Customer::fromServerJson(const QJsonObject& object) {
    const QVariantMap map = object.toVariantMap();
    Customer customer;
    customer.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    customer.readName(map);
    customer.readAddress(map);
    customer.email = ValueReader::optionalText(map.value(QStringLiteral("email")), QStringLiteral("email"));
    customer.status = serverStatus(object.value(QStringLiteral("status")));
    customer.imagePath = ValueReader::anyText(map.value(QStringLiteral("image"))).value_or(QString());
    customer.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    customer.isSynced = 1;
    return customer;
}
