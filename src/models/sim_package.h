#pragma once

#include "core/values/money.h"
#include "core/values/value_source.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A fixed-price load package, tied to one SIM or offered with every SIM (one row of "sim_packages").
// Read strictly: a price given as text or a date that does not parse fails the read.
struct SimPackage {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString name;
    Money price;
    std::optional<QString> description;
    std::optional<qint64> simId;
    QString createdOn; // canonical local time (IsoDateTime); empty is written as the moment of writing
    int isSynced = 0;

    static SimPackage fromMap(const QVariantMap& map);
    // The same, from a map or the current row of a query.
    static SimPackage fromSource(const ValueSource& source);
    // The row, the price as a REAL number.
    QVariantMap toMap() const;
};
