/*
 * Reads a stock journal row into the few typed fields the push needs, and keeps the whole row
 * beside them.
 */
#include "models/stock_movement.h"

namespace {

std::optional<qint64> idIn(const QVariantMap& map, const QString& column) {
    const QVariant value = map.value(column);
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // toLongLong gives 0 for text such as "abc"; checking ok keeps that from passing as id 0.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

StockMovement StockMovement::fromMap(const QVariantMap& map) {
    StockMovement movement;
    movement.id = idIn(map, QStringLiteral("id"));
    movement.serverId = idIn(map, QStringLiteral("serverId"));
    movement.createdOn = map.value(QStringLiteral("createdAt")).toString();
    movement.isSynced = map.value(QStringLiteral("isSynced")).toInt();
    // toMap returns this copy, so later changes to the typed fields do not show in it.
    movement.columns = map;
    return movement;
}
