/*
 * Moves an account between its row, its server form and changed copies of itself. fromMap raises
 * on a value of the wrong kind before the caller gets a User, so a half-read account does not get
 * out. Neither toMap nor toJson alters the password text, so it must already be in the form the
 * receiver expects.
 */
#include "models/user.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

#include <QJsonValue>

User User::fromMap(const QVariantMap& map) {
    User user;
    user.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    user.serverId = ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    user.parentId = ValueReader::strictInt(map.value(QStringLiteral("parentId")), QStringLiteral("parentId"));
    user.name = ValueReader::text(map.value(QStringLiteral("name")), QStringLiteral("name"));
    user.username =
        ValueReader::optionalText(map.value(QStringLiteral("username")), QStringLiteral("username"));
    user.email = ValueReader::text(map.value(QStringLiteral("email")), QStringLiteral("email"));
    user.password = ValueReader::text(map.value(QStringLiteral("password")), QStringLiteral("password"));
    // Here the reader also gets a fallback: a row without a role becomes "staff", the same as the
    // struct's default.
    user.role =
        ValueReader::text(map.value(QStringLiteral("role")), QStringLiteral("role"), QStringLiteral("staff"));
    // The optional reader keeps a missing status apart from a false one, so the fallback makes
    // only the missing one active and a stored 0 stays inactive.
    user.status = ValueReader::optionalFlag(map.value(QStringLiteral("status"))).value_or(true);
    user.createdOn =
        ValueReader::dateTimeOrNow(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    user.isSynced = ValueReader::lenientInt(map.value(QStringLiteral("isSynced")));
    return user;
}

// The "id" key is present even for an account that has no id yet, unlike in the row of a supplier
// return, which drops it.
QVariantMap User::toMap() const {
    return QVariantMap{
        {QStringLiteral("id"), RowValues::orNull(id)},
        {QStringLiteral("serverId"), RowValues::orNull(serverId)},
        {QStringLiteral("parentId"), RowValues::orNull(parentId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("username"), RowValues::textOrNull(username)},
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("role"), role},
        {QStringLiteral("status"), status ? 1 : 0},
        {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
        {QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced)},
    };
}

// The local id is not sent: an account with local id 7 and no server id goes out with a null "id".
// The status is a JSON boolean here, while the row holds 1 or 0.
QJsonObject User::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), RowValues::jsonOrNull(serverId)},
        {QStringLiteral("parentId"), RowValues::jsonOrNull(parentId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("username"), username ? QJsonValue(*username) : QJsonValue()},
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("role"), role},
        {QStringLiteral("status"), status},
        {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
    };
}

// An empty field in the changes means "keep", so this can replace a username, a parent id or a
// server id but cannot clear one. An empty string still counts as a change. Changes holding only
// isSynced = 1 give a copy that differs at most in that field; this object itself stays as it was.
User User::copyWith(const Changes& changes) const {
    User copy = *this;
    if (changes.isSynced) {
        copy.isSynced = *changes.isSynced;
    }
    if (changes.name) {
        copy.name = *changes.name;
    }
    if (changes.parentId) {
        copy.parentId = changes.parentId;
    }
    if (changes.role) {
        copy.role = *changes.role;
    }
    if (changes.serverId) {
        copy.serverId = changes.serverId;
    }
    if (changes.username) {
        copy.username = changes.username;
    }
    return copy;
}
