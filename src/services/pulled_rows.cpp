/*
 * Turns an element of a server list into a row map that carries the server's key as serverId and
 * no local id.
 */
#include "services/pulled_rows.h"

#include "core/values/server_id.h"

#include <QJsonValue>
#include <optional>

namespace PulledRows {

QVariantMap localForm(const QJsonObject& element) {
    QVariantMap row = element.toVariantMap();
    row.remove(QStringLiteral("id"));
    std::optional<qint64> serverId = ServerId::read(element.value(QStringLiteral("serverId")));
    if (!serverId) {
        serverId = ServerId::read(element.value(QStringLiteral("id")));
    }
    if (serverId) {
        row.insert(QStringLiteral("serverId"), QVariant::fromValue<qlonglong>(*serverId));
    } else {
        // Drops a serverId that could not be read, which toVariantMap had copied in.
        row.remove(QStringLiteral("serverId"));
    }
    return row;
}

} // namespace PulledRows
