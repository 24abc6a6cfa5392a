#pragma once

#include "core/values/money.h"
#include "core/values/value_source.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// A digital wallet or bank account of the shop (one row of "digital_accounts"). Read strictly.
struct DigitalAccount {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString bankName;
    QString accountTitle;
    QString accountNumber;
    Money balance;
    int status = 1;
    QString createdOn; // canonical local time (IsoDateTime); empty is written as the moment of writing
    int isSynced = 0;

    static DigitalAccount fromMap(const QVariantMap& map);
    // The same, from a map or the current row of a query.
    static DigitalAccount fromSource(const ValueSource& source);
    // The row, the balance as a REAL number.
    QVariantMap toMap() const;
    // A copy whose isSynced is replaced.
    DigitalAccount copyWith(int newIsSynced) const;
};
