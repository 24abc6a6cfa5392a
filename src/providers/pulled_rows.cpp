/*
 * Turns server JSON into what the local store works with, keeping the server's ids apart from
 * local ones.
 */
#include "providers/pulled_rows.h"

#include <QJsonValue>
#include <cmath>

namespace PulledRows {

QVariantMap localForm(const QJsonObject& element) {
    QVariantMap row = element.toVariantMap();
    const QJsonValue serverId = element.value(QStringLiteral("serverId"));
    const QJsonValue ownId = element.value(QStringLiteral("id"));
    row.remove(QStringLiteral("id"));
    // A null "serverId" counts as missing: {"id": 7, "serverId": null} gives serverId 7, while
    // {"id": 7, "serverId": 9} keeps 9.
    if (serverId.isUndefined() || serverId.isNull()) {
        if (ownId.isUndefined() || ownId.isNull()) {
            row.remove(QStringLiteral("serverId"));
        } else {
            row.insert(QStringLiteral("serverId"), ownId.toVariant());
        }
    }
    return row;
}

std::optional<qint64> answeredId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (!id.isDouble()) {
        return std::nullopt;
    }
    const double value = id.toDouble();
    // Zero, negative and fractional numbers such as 7.5 are refused, so the cast below has no
    // fraction to drop.
    if (!std::isfinite(value) || value != std::trunc(value) || value <= 0) {
        return std::nullopt;
    }
    return static_cast<qint64>(value);
}

} // namespace PulledRows
