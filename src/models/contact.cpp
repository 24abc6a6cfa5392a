#include "models/contact.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

QVariantMap Contact::toMap() const {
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

void Contact::readName(const QVariantMap& map) {
    firstName = textOf(map, "firstName");
    lastName = textOf(map, "lastName");
}

void Contact::readAddress(const QVariantMap& map) {
    phone = textOf(map, "phone");
    address = textOf(map, "address");
    city = textOf(map, "city");
    state = textOf(map, "state");
    country = textOf(map, "country");
    postalCode = textOf(map, "postalCode");
}

QString Contact::textOf(const QVariantMap& map, const char* key) {
    const QString field = QString::fromLatin1(key);
    return ValueReader::text(map.value(field), field);
}

bool Contact::serverStatus(const QJsonValue& status) {
    return status.isString() ? status.toString() == QLatin1String("1")
                             : status.isDouble() && status.toDouble() == 1.0;
}
