#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The account server's per-module rights of a sub-user.
class RemotePermissionService {
public:
    // POST /permissions with {"userId": the sub-user's server id, "permissions": the entries as
    // given}. Status 200 or 201 answers the decoded answer object; any other status raises "Failed to
    // create permissions". Time-outs, transport errors and an unreadable answer reach the caller.
    static QCoro::Task<QJsonObject> createPermissions(QJsonArray permissions, qint64 userId, QString token);
};
