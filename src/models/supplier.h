#pragma once

#include "models/contact.h"

#include <QJsonObject>
#include <QVariantMap>
#include <optional>

// A supplier of the shop (one row of "suppliers").
struct Supplier : Contact {
    // A database row; an absent "createdOn" reads as now.
    static Supplier fromMap(const QVariantMap& map);
    // One object of the server's list: its "id" is the server id, and the supplier counts as synced.
    static Supplier fromServerJson(const QJsonObject& object);
    // A copy that differs only in id.
    Supplier copyWith(std::optional<qint64> newId) const;
};
