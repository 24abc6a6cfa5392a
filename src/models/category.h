#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// A product category: a unique name with an active flag. Products refer to it by name.
struct Category {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString name;
    bool status = true;
    QDateTime createdOn; // an unset time is written as the moment of writing
    qint64 isSynced = 0;

    // The row: "id", "name", "serverId", "status" (1 or 0), "createdOn", "isSynced".
    QVariantMap toMap() const;

    // Reads a row strictly: the name must be text, the creation time a readable date, ids and the
    // sync flag integers. Active exactly when "status" is 1.
    static Category fromMap(const QVariantMap& map);
    static Category fromSource(const ValueSource& source);

    // Reads one element of the server's list: its "id" becomes the server id, "status" 1 or "1" is
    // active, and the category counts as synced.
    static Category fromServerJson(const QJsonObject& object);
};
