/*
 * Reads a load package from a row and writes it back under the same column names. Both readers end
 * in fromSource, which uses the strict value readers, so a price of the wrong kind stops the read
 * instead of turning into 0.
 */
#include "models/sim_package.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

SimPackage SimPackage::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

SimPackage SimPackage::fromSource(const ValueSource& source) {
    // The fallback to 0 for price and isSynced covers an absent value only. simId gets no such
    // fallback: unset means the package is offered with every SIM, which a 0 would not say.
    SimPackage package;
    package.id = ValueReader::strictInt(source, QStringLiteral("id"));
    package.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    package.name = ValueReader::text(source, QStringLiteral("name"));
    package.price = Money::fromDouble(ValueReader::strictDouble(source, QStringLiteral("price")).value_or(0));
    package.description = ValueReader::optionalText(source, QStringLiteral("description"));
    package.simId = ValueReader::strictInt(source, QStringLiteral("simId"));
    package.createdOn = ValueReader::dateTimeTextOrNow(source, QStringLiteral("createdOn"));
    package.isSynced = static_cast<int>(ValueReader::strictInt(source, QStringLiteral("isSynced")).value_or(0));
    return package;
}

QVariantMap SimPackage::toMap() const {
    // The time put in for an empty createdOn goes into the map alone; the package itself is left
    // unchanged.
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price.toDouble()},
                       {QStringLiteral("description"), RowValues::orNull(description)},
                       {QStringLiteral("simId"), RowValues::orNull(simId)},
                       {QStringLiteral("createdOn"), createdOn.isEmpty() ? IsoDateTime::now() : createdOn},
                       {QStringLiteral("isSynced"), isSynced}};
}
