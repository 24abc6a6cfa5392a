/*
 * Turns a queued deletion's row into a PendingDelete and back, under the same four keys.
 */
#include "models/pending_delete.h"

#include "core/values/value_reader.h"

PendingDelete PendingDelete::fromMap(const QVariantMap& map) {
    PendingDelete entry;
    // A missing id falls back to 0, the field's own default.
    entry.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id")).value_or(0);
    entry.entity = ValueReader::requiredText(map.value(QStringLiteral("entity")), QStringLiteral("entity"));
    entry.serverId =
        ValueReader::requiredInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    entry.createdOn = ValueReader::text(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    return entry;
}

QVariantMap PendingDelete::toMap() const {
    // createdOn goes out as it stands: an empty text stays empty, where Product and Purchase write
    // the current moment.
    return QVariantMap{
        {QStringLiteral("id"), QVariant::fromValue<qlonglong>(id)},
        {QStringLiteral("entity"), entity},
        {QStringLiteral("serverId"), QVariant::fromValue<qlonglong>(serverId)},
        {QStringLiteral("createdOn"), createdOn},
    };
}
