/*
 * Reads one sub-user's rights in one module from a row and writes them back. Both directions use
 * the same ten keys, so a column added to one has to be added to the other, or its value is lost
 * between reading and writing.
 */
#include "models/user_permission.h"

#include "core/values/value_reader.h"
#include "models/row_values.h"

UserPermission UserPermission::fromMap(const QVariantMap& map) {
    UserPermission permission;
    permission.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    permission.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    // The owner and the sub-user must be present, while the two ids above may be missing. Were
    // they optional too, the struct's default of 0 would pass for an account's id.
    permission.ownerId =
        ValueReader::requiredInt(map.value(QStringLiteral("ownerId")), QStringLiteral("ownerId"));
    permission.subUserId =
        ValueReader::requiredInt(map.value(QStringLiteral("subUserId")), QStringLiteral("subUserId"));
    permission.module = ValueReader::text(map.value(QStringLiteral("module")), QStringLiteral("module"));
    // A missing right counts as refused, the opposite of an account's missing status, which counts
    // as active.
    permission.canView = ValueReader::flag(map.value(QStringLiteral("canView")));
    permission.canAdd = ValueReader::flag(map.value(QStringLiteral("canAdd")));
    permission.canEdit = ValueReader::flag(map.value(QStringLiteral("canEdit")));
    permission.canDelete = ValueReader::flag(map.value(QStringLiteral("canDelete")));
    permission.isSynced = ValueReader::lenientInt(map.value(QStringLiteral("isSynced")));
    return permission;
}

// The rights are written as 1 or 0 because fromMap grants a right on 1: a canEdit of true is
// stored as 1 and reads back as true.
QVariantMap UserPermission::toMap() const {
    return QVariantMap{
        {QStringLiteral("id"), RowValues::orNull(id)},
        {QStringLiteral("serverId"), RowValues::orNull(serverId)},
        {QStringLiteral("ownerId"), QVariant::fromValue<qlonglong>(ownerId)},
        {QStringLiteral("subUserId"), QVariant::fromValue<qlonglong>(subUserId)},
        {QStringLiteral("module"), module},
        {QStringLiteral("canView"), canView ? 1 : 0},
        {QStringLiteral("canAdd"), canAdd ? 1 : 0},
        {QStringLiteral("canEdit"), canEdit ? 1 : 0},
        {QStringLiteral("canDelete"), canDelete ? 1 : 0},
        {QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced)},
    };
}
