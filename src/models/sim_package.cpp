#include "models/sim_package.h"

#include "core/iso_date_time.h"
#include "core/value_reader.h"
#include "models/row_values.h"

SimPackage SimPackage::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

SimPackage SimPackage::fromSource(const ValueSource& source) {
    SimPackage package;
    package.id = ValueReader::strictInt(source.value(QStringLiteral("id")), QStringLiteral("id"));
    package.serverId =
        ValueReader::strictInt(source.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    package.name = ValueReader::text(source.value(QStringLiteral("name")), QStringLiteral("name"));
    package.price =
        ValueReader::strictDouble(source.value(QStringLiteral("price")), QStringLiteral("price")).value_or(0);
    package.description =
        ValueReader::optionalText(source.value(QStringLiteral("description")), QStringLiteral("description"));
    package.simId = ValueReader::strictInt(source.value(QStringLiteral("simId")), QStringLiteral("simId"));
    package.createdOn =
        ValueReader::dateTimeOrNow(source.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    package.isSynced = static_cast<int>(
        ValueReader::strictInt(source.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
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
                       {QStringLiteral("createdOn"), createdOn.isValid() ? IsoDateTime::format(createdOn) : IsoDateTime::now()},
                       {QStringLiteral("isSynced"), isSynced}};
}
