#include "models/sim_package.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

SimPackage SimPackage::fromMap(const QVariantMap& map) {
    SimPackage package;
    package.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    package.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    package.name = ValueReader::text(map.value(QStringLiteral("name")), QStringLiteral("name"));
    package.price =
        ValueReader::strictDouble(map.value(QStringLiteral("price")), QStringLiteral("price")).value_or(0);
    package.description =
        ValueReader::optionalText(map.value(QStringLiteral("description")), QStringLiteral("description"));
    package.simId = ValueReader::strictInt(map.value(QStringLiteral("simId")), QStringLiteral("simId"));
    package.createdOn =
        ValueReader::dateTimeOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    package.isSynced = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return package;
}

QVariantMap SimPackage::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("description"), RowValues::orNull(description)},
                       {QStringLiteral("simId"), RowValues::orNull(simId)},
                       {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                       {QStringLiteral("isSynced"), isSynced}};
}
