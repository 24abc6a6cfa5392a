/*
 * Reads, inserts and deletes the rights of a sub-user as rows of permissions. Nothing here updates
 * a row: to replace a sub-user's rights, a caller deletes the old rows and then adds the new ones,
 * and those are two separate steps unless it holds a transaction around both. The read goes
 * through StoreErrors::wrap, while the two writes let the database error through as it is.
 */
#include "services/local_permission_service.h"

#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>

namespace {
const SyncedTable permissionsTable(QStringLiteral("permissions"));
} // namespace

LocalPermissionService& LocalPermissionService::instance() {
    static LocalPermissionService service;
    return service;
}

void LocalPermissionService::init() {
    // Called for its effect on DatabaseService alone; the reference is dropped and no permission
    // is read.
    DatabaseService::instance().database();
}

QList<UserPermission> LocalPermissionService::getPermissionsBySubUser(qint64 subUserId) {
    return StoreErrors::wrap(QStringLiteral("Get permissions failed: "), [subUserId] {
        return SqlRows::queryRecords<UserPermission>(
            DatabaseService::instance().database(),
            QStringLiteral("SELECT * FROM permissions WHERE subUserId = ? ORDER BY id"),
            {QVariant::fromValue<qlonglong>(subUserId)});
    });
}

void LocalPermissionService::addPermissionsBulk(const QList<UserPermission>& permissions) {
    SQLite::Database& db = DatabaseService::instance().database();
    // An insert that throws skips the commit, and the rows written before it are rolled back.
    NestedTransaction transaction(db);
    for (const UserPermission& permission : permissions) {
        qInfo().noquote() << "Saving permission:";
        qInfo().noquote() << "SubUserId: " + QString::number(permission.subUserId);
        qInfo().noquote() << "Module: " + permission.module;
        permissionsTable.insertUnsent(permission.toMap());
    }
    transaction.commit();
}

void LocalPermissionService::deletePermissionsBySubUser(qint64 subUserId) {
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("DELETE FROM permissions WHERE subUserId = ?"),
                     {QVariant::fromValue<qlonglong>(subUserId)});
}
