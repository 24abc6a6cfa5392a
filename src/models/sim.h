#pragma once

#include "core/values/money.h"
#include "core/values/value_source.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A SIM the shop sells mobile load from (one row of "sims"). Read leniently: amounts given as text
// are parsed, and what cannot be read falls back to 0 or to the time of reading.
struct Sim {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString name;
    std::optional<QString> number;
    Money balance;
    Money loadAmount;
    Money salePrice;
    Money margin;
    QString createdOn; // canonical local time (IsoDateTime); empty is written as the moment of writing
    int isSynced = 0;

    static Sim fromMap(const QVariantMap& map);
    // The same, from a map or the current row of a query.
    static Sim fromSource(const ValueSource& source);
    // The row, amounts as REAL numbers.
    QVariantMap toMap() const;

    // The fields copyWith may replace; id, balance and createdOn are always kept.
    struct Changes {
        std::optional<QString> name;
        std::optional<QString> number;
        std::optional<Money> loadAmount;
        std::optional<Money> salePrice;
        std::optional<Money> margin;
        std::optional<qint64> serverId;
        std::optional<int> isSynced;
    };
    Sim copyWith(const Changes& changes) const;
};
