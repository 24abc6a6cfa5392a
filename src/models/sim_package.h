#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// A fixed-price load package, tied to one SIM or offered with every SIM (one row of "sim_packages").
// Read strictly: a price given as text or a date that does not parse fails the read.
struct SimPackage {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString name;
    double price = 0;
    std::optional<QString> description;
    std::optional<qint64> simId;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    static SimPackage fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
};
