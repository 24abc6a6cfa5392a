#include "services/local_permission_service.h"

#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

LocalPermissionService& LocalPermissionService::instance() {
    static LocalPermissionService service;
    return service;
}

void LocalPermissionService::init() {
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
    SQLite::Transaction transaction(db);
    for (const UserPermission& permission : permissions) {
        RowMap row = permission.toMap();
        row.insert(QStringLiteral("isSynced"), 0);
        qInfo().noquote() << "💾 Saving permission:";
        qInfo().noquote() << "SubUserId: " + QString::number(permission.subUserId);
        qInfo().noquote() << "Module: " + permission.module;
        SqlRows::insert(db, QStringLiteral("permissions"), row);
    }
    transaction.commit();
}

void LocalPermissionService::deletePermissionsBySubUser(qint64 subUserId) {
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("DELETE FROM permissions WHERE subUserId = ?"),
                     {QVariant::fromValue<qlonglong>(subUserId)});
}
