/*
 * Builds customers from stored rows and from the server's list, using the shared Contact readers
 * for name and address. The two readers differ in the remaining fields: which id they fill, how
 * they read the status, and where the image comes from.
 */
#include "models/customer.h"

#include "core/values/value_reader.h"
#include "core/values/value_source.h"

Customer Customer::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

Customer Customer::fromSource(const ValueSource& source) {
    // Starts without a creation time, which is filled in further down; code added before that
    // point must not rely on createdOn.
    Customer customer{FromStored{}};
    customer.id = ValueReader::strictInt(source, QStringLiteral("id"));
    customer.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    customer.readName(source);
    customer.readAddress(source);
    // An absent email becomes a present but empty text here, whereas the server reader uses the
    // optional form.
    customer.email = textOf(source, QStringLiteral("email"));
    customer.status = ValueReader::flag(source.value(QStringLiteral("status")));
    customer.imagePath = ValueReader::optionalText(source, QStringLiteral("imagePath"));
    customer.createdOn = ValueReader::requiredDateTime(source.value(QStringLiteral("createdOn")),
                                                       QStringLiteral("createdOn"));
    customer.isSynced = static_cast<int>(ValueReader::strictInt(source, QStringLiteral("isSynced")).value_or(0));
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
    // The server calls this field "image", not "imagePath". When no text is found the path is set
    // to an empty string, so the optional always holds a value after this line.
    customer.imagePath = ValueReader::anyText(map.value(QStringLiteral("image"))).value_or(QString());
    customer.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    customer.isSynced = 1;
    return customer;
}
