#pragma once

#include "models/user_permission.h"

#include <QList>

// The per-module rights of sub-users (the permissions table).
class LocalPermissionService {
public:
    static LocalPermissionService& instance();

    void init();

    // Rows of the sub-user in stored order. Raises "Get permissions failed: " + the cause.
    QList<UserPermission> getPermissionsBySubUser(qint64 subUserId);
    // Inserts one row per permission, in one transaction, each marked unsynced whatever the record
    // says. A record whose id already exists fails the whole batch; the database error is raised.
    void addPermissionsBulk(const QList<UserPermission>& permissions);
    void deletePermissionsBySubUser(qint64 subUserId);

private:
    LocalPermissionService() = default;
};
