#pragma once

#include "core/values/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// Cash put into ("cash_in") or taken out of ("cash_out") the drawer outside a sale, with a note.
struct CashTransaction {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString type;
    Money amount;
    std::optional<QString> note;
    QDateTime createdOn; // an unset time is written as the moment of writing
    qint64 isSynced = 0;
    // The local user who recorded it (its shift counts it); none for an entry pulled from the server.
    std::optional<qint64> userId;

    // The row: "id", "serverId", "type", "amount" (a REAL number), "note", "createdOn", "isSynced", "userId".
    QVariantMap toMap() const;

    // Reads a row or an element of the server's list: "amount" may be a number or a text (unreadable
    // text is 0); no "createdOn" is now, an unreadable one fails; no "isSynced" counts as synced.
    static CashTransaction fromMap(const QVariantMap& map);
    static CashTransaction fromSource(const ValueSource& source);
    // Reads one entry of the server's list as fromMap does, the server's "id" as the server id
    // (ServerId); it belongs to no user of this computer.
    static CashTransaction fromServerJson(const QJsonObject& object);
};
