#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The account server's sign-in, registration, user list and password change.
//
// The three result-map operations never raise: they answer {"success": true, ...} or
// {"success": false, "message": ...}, where the message is the server's "message", else its
// "error", else a fixed text, and any failure on the way (no connection, time-out, a body that is not
// a JSON object) gives "Network error: " followed by the error's text.
class RemoteUserService {
public:
    // POST /auth/login with the e-mail in lower case; no token. On status 200 with "success" true:
    // {"success": true, "token", "user"}; otherwise the message falls back to "Login failed", and a
    // refusal in a readable answer also carries the answer's status under "statusCode" (absent when
    // the server could not be asked).
    static QCoro::Task<QVariantMap> loginFromServer(QString email, QString password);

    // POST /auth/register; status 200 or 201 with "success" true answers {"success": true, "token",
    // "user", "message"}; otherwise the message falls back to "Registration failed". The owner's own
    // registration carries no token. A sub-user's registration (with parentId) must carry the token
    // of the signed-in owner or admin: the server only adds users to a shop on that shop's word.
    static QCoro::Task<QVariantMap> registerToServer(QString email, QString name, QString password,
                                                     QString role, QString username,
                                                     std::optional<qint64> parentId = std::nullopt,
                                                     std::optional<QString> token = std::nullopt);

    // GET /auth/users: the shop's accounts (server id, parent, name, username, e-mail, role, status
    // and creation time; no password, synced). An account is active when its "status" is absent,
    // true, 1, "1", "true" or "active". Raises "Failed to fetch users" on any status but
    // 200, and AppError on an element that lacks a required member or holds one of the wrong kind (no
    // partial list). Time-outs and transport errors reach the caller unchanged.
    static QCoro::Task<QList<User>> getUsers(QString token);
    // One account of that list as getUsers reads it; raises AppError as getUsers does.
    static User userFromServer(const QJsonValue& element);

    // POST /auth/change-password. Status 200 with "status" true answers {"success": true, "token"}
    // (a fresh token); otherwise the message falls back to "Failed".
    static QCoro::Task<QVariantMap> changePasswordOnServer(QString currentPassword, QString newPassword,
                                                           QString token);
};
