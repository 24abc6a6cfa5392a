/*
 * Turns a SIM row into the struct and back, and makes altered copies of it. A map is wrapped in a
 * MapValueSource so that maps and query rows go through the same reading code. Reading and writing
 * rely on the same column names, so the two must be changed together.
 */
#include "models/sim.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

Sim Sim::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

Sim Sim::fromSource(const ValueSource& source) {
    Sim sim;
    // Unlike the amounts, the ids use the strict reader and stay optional, so a SIM without an id
    // is distinct from one with id 0.
    sim.id = ValueReader::strictInt(source, QStringLiteral("id"));
    sim.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    // A missing name becomes empty text, while a missing number stays unset and is written back as
    // null.
    sim.name = ValueReader::anyText(source, QStringLiteral("name")).value_or(QString());
    sim.number = ValueReader::anyText(source, QStringLiteral("number"));
    sim.balance = Money::fromDouble(ValueReader::lenientDouble(source, QStringLiteral("balance")));
    sim.loadAmount = Money::fromDouble(ValueReader::lenientDouble(source, QStringLiteral("loadAmount")));
    sim.salePrice = Money::fromDouble(ValueReader::lenientDouble(source, QStringLiteral("salePrice")));
    sim.margin = Money::fromDouble(ValueReader::lenientDouble(source, QStringLiteral("margin")));
    sim.createdOn = ValueReader::lenientDateTimeText(source, QStringLiteral("createdOn"));
    sim.isSynced = static_cast<int>(ValueReader::lenientInt(source, QStringLiteral("isSynced")));
    return sim;
}

QVariantMap Sim::toMap() const {
    // An empty createdOn is filled in the map only; the struct keeps it empty, so a second call
    // can give a later time.
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("number"), RowValues::orNull(number)},
                       {QStringLiteral("balance"), balance.toDouble()},
                       {QStringLiteral("loadAmount"), loadAmount.toDouble()},
                       {QStringLiteral("salePrice"), salePrice.toDouble()},
                       {QStringLiteral("margin"), margin.toDouble()},
                       {QStringLiteral("createdOn"), createdOn.isEmpty() ? IsoDateTime::now() : createdOn},
                       {QStringLiteral("isSynced"), isSynced}};
}

Sim Sim::copyWith(const Changes& changes) const {
    Sim copy = *this;
    copy.name = changes.name.value_or(name);
    // An unset change means keep, so a copy can replace the number or the server id but not clear
    // them. A margin given as 0 does replace the old one, because it is still a given value.
    copy.number = changes.number ? changes.number : number;
    copy.loadAmount = changes.loadAmount.value_or(loadAmount);
    copy.salePrice = changes.salePrice.value_or(salePrice);
    copy.margin = changes.margin.value_or(margin);
    copy.serverId = changes.serverId ? changes.serverId : serverId;
    copy.isSynced = changes.isSynced.value_or(isSynced);
    return copy;
}
