/*
 * Converts a cash drawer entry to and from its stored row, and reads it from the server's JSON.
 * Both map and query sources end in fromSource, so the field rules stand in one place; the server
 * path goes through them too, after dropping the user and before setting the server id.
 */
#include "models/cash_transaction.h"

#include "core/values/iso_date_time.h"
#include "core/values/server_id.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"

QVariantMap CashTransaction::toMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("id"), id ? QVariant::fromValue<qlonglong>(*id) : QVariant());
    map.insert(QStringLiteral("serverId"), serverId ? QVariant::fromValue<qlonglong>(*serverId) : QVariant());
    map.insert(QStringLiteral("type"), type);
    map.insert(QStringLiteral("amount"), amount.toDouble());
    map.insert(QStringLiteral("note"), note ? QVariant(*note) : QVariant());
    // The current time goes into the map only, not into the entry, so two calls on an entry
    // without a time can write different moments.
    map.insert(QStringLiteral("createdOn"),
               createdOn.isValid() ? IsoDateTime::format(createdOn) : IsoDateTime::now());
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    map.insert(QStringLiteral("userId"), userId ? QVariant::fromValue<qlonglong>(*userId) : QVariant());
    return map;
}

CashTransaction CashTransaction::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

CashTransaction CashTransaction::fromSource(const ValueSource& source) {
    CashTransaction entry;
    entry.id = ValueReader::strictInt(source.value(QStringLiteral("id")), QStringLiteral("id"));
    entry.serverId =
        ValueReader::strictInt(source.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    entry.type = ValueReader::text(source.value(QStringLiteral("type")), QStringLiteral("type"));
    entry.amount = Money::fromDouble(ValueReader::lenientDouble(source.value(QStringLiteral("amount"))));
    entry.note = ValueReader::optionalText(source.value(QStringLiteral("note")), QStringLiteral("note"));
    entry.createdOn =
        ValueReader::dateTimeOrNow(source.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    // Absent means synced here, while an entry built in code starts at 0 and so counts as not yet
    // synced.
    entry.isSynced =
        ValueReader::strictInt(source.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(1);
    entry.userId = ValueReader::strictInt(source.value(QStringLiteral("userId")), QStringLiteral("userId"));
    return entry;
}

CashTransaction CashTransaction::fromServerJson(const QJsonObject& object) {
    // Whoever the server files an entry under is no user of this computer.
    QVariantMap fields = object.toVariantMap();
    // This must come before fromMap, which would otherwise take the server's user number as a
    // local user.
    fields.remove(QStringLiteral("userId"));
    CashTransaction entry = fromMap(fields);
    // Set after fromMap, since that fills serverId from a "serverId" key and would overwrite the
    // value read here.
    entry.serverId = ServerId::read(object.value(QStringLiteral("id")));
    return entry;
}
