#pragma once

#include "core/shell/permission_modules.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The rights of one sub-user in one management module (a row of the permissions table). The owner
// has no rows: it may do everything.
struct UserPermission {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    // The local id of the account that granted the rights.
    qint64 ownerId = 0;
    // The local id of the sub-user.
    qint64 subUserId = 0;
    QString module;
    bool canView = false;
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;
    qint64 isSynced = 0;

    // Reads a row. "ownerId" and "subUserId" are required integers; a right is granted only by 1
    // (or JSON true). Raises AppError on a missing owner or sub-user, or a value of the wrong kind.
    static UserPermission fromMap(const QVariantMap& map);
    // The row: the ten columns, the rights as 1 or 0.
    QVariantMap toMap() const;
    // The module's rights as the user administration and the server see them.
    ModuleAccess access() const { return ModuleAccess{module, canView, canAdd, canEdit, canDelete}; }
};
