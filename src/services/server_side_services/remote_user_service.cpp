/*
 * Talks to the account server about sign-in, registration, the user list and password changes.
 * Sign-in, registration and password change each build a JSON body with a helper, send it through
 * ApiClient and turn the answer into a result map by way of success, failure or refusal. Their try
 * blocks cover sending and reading alike, so an unreadable body is reported as a network error
 * too. The user list works differently: it raises instead of returning a map, and builds its User
 * records one by one through userFromServer. Nothing is kept between calls, so the caller passes
 * in the token where one is needed.
 */
#include "services/server_side_services/remote_user_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/values/value_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Used in both directions: to read the server's own members and to name the entries of the result
// maps handed to callers. Changing the text therefore changes what is expected from the server and
// what callers find.
const QString successKey = QStringLiteral("success");
const QString messageKey = QStringLiteral("message");

// The first of the answer's members that holds something, as text.
QString answerText(const QJsonObject& answer, const QStringList& keys, const QString& fallback) {
    // The order of keys is the order of preference. Undefined and null members are passed over,
    // but an empty string counts as a value: {"message": "", "error": "x"} gives the empty text,
    // not "x" and not the fallback.
    for (const QString& key : keys) {
        const QJsonValue value = answer.value(key);
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        if (value.isString()) {
            return value.toString();
        }
        // Structured messages are shown as compact JSON instead of being lost, so {"message":
        // ["a", "b"]} becomes ["a","b"].
        if (value.isObject()) {
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        }
        if (value.isArray()) {
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        }
        // Only numbers and booleans get this far, for example 5 becomes "5".
        return value.toVariant().toString();
    }
    return fallback;
}

// The maps and bodies are built outside the coroutines: g++ 12 cannot compile initializer lists
// inside one.
QVariantMap failure(const QString& message) {
    return QVariantMap{{successKey, false}, {messageKey, message}};
}

// A refusal the server gave in a readable answer: its status travels with it, so a caller can tell
// "the server said no to this account" from "the server could not be asked".
QVariantMap refusal(const QString& message, int status) {
    // Builds on failure, so callers that look only at the flag and the message handle both kinds
    // alike.
    QVariantMap answer = failure(message);
    answer.insert(QStringLiteral("statusCode"), status);
    return answer;
}

// The account's "status": active when the answer carries none; true/false, 1/0, or the texts "1",
// "true" and "active" otherwise. Any other text counts as inactive.
bool activeFrom(const QVariant& value) {
    // An explicit null is treated like a missing member, so such an account stays active.
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    // Texts are compared trimmed and in lower case: " Active " is active, while "0", "blocked" and
    // the empty text are not.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("active");
    }
    // A value that optionalFlag reads as no flag leaves the account active.
    return ValueReader::optionalFlag(value).value_or(true);
}

// Copies the named members out of the answer. A member the answer lacks still gets its key, with
// an invalid QVariant as value, so callers must check the value and not just whether the key
// exists.
QVariantMap success(const QJsonObject& answer, const QStringList& keys) {
    QVariantMap result{{successKey, true}};
    for (const QString& key : keys) {
        result.insert(key, answer.value(key).toVariant());
    }
    return result;
}

QJsonObject loginBody(const QString& email, const QString& password) {
    return QJsonObject{{QStringLiteral("email"), email.toLower()}, {QStringLiteral("password"), password}};
}

QJsonObject registerBody(const QString& email, const QString& name, const QString& password,
                         const QString& role, const QString& username,
                         const std::optional<qint64>& parentId) {
    // A missing parentId is sent as an explicit JSON null, so the body has the same six members
    // for an owner and for a sub-user.
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("parentId"), parentId ? QJsonValue(*parentId) : QJsonValue()}};
}

QJsonObject changePasswordBody(const QString& currentPassword, const QString& newPassword) {
    // The confirmation is filled from the same argument, so a mistyped new password cannot be
    // noticed here; comparing two entries is up to the caller.
    return QJsonObject{{QStringLiteral("current_password"), currentPassword},
                       {QStringLiteral("new_password"), newPassword},
                       {QStringLiteral("new_password_confirmation"), newPassword}};
}

QStringList messageOrError() {
    return QStringList{messageKey, QStringLiteral("error")};
}

QStringList tokenAndUser() {
    return QStringList{QStringLiteral("token"), QStringLiteral("user")};
}

// Accepts only the JSON boolean true. The number 1 or the text "true" does not count as success.
bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

} // namespace

// Reads one account, raising on the first member that does not fit. The password is left empty and
// the record is marked as synced, because its content comes from the server.
User RemoteUserService::userFromServer(const QJsonValue& element) {
    if (!element.isObject()) {
        throw AppError(QStringLiteral("The server's user list holds an entry that is not an object."));
    }
    const QVariantMap map = element.toObject().toVariantMap();
    User user;
    user.serverId = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    user.parentId = ValueReader::strictInt(map.value(QStringLiteral("parentId")), QStringLiteral("parentId"));
    user.name = ValueReader::requiredText(map.value(QStringLiteral("name")), QStringLiteral("name"));
    user.username =
        ValueReader::optionalText(map.value(QStringLiteral("username")), QStringLiteral("username"));
    user.email = ValueReader::requiredText(map.value(QStringLiteral("email")), QStringLiteral("email"));
    user.role = ValueReader::requiredText(map.value(QStringLiteral("role")), QStringLiteral("role"));
    user.createdOn =
        ValueReader::requiredDateTime(map.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    user.password = QString();
    user.status = activeFrom(map.value(QStringLiteral("status")));
    user.isSynced = 1;
    return user;
}

QCoro::Task<QVariantMap> RemoteUserService::loginFromServer(QString email, QString password) {
    try {
        const ApiResponse response =
            co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/auth/login")))
                                         .json(loginBody(email, password)));
        const QJsonObject answer = response.jsonObject();
        // Both the status and the flag must agree; a 200 answer whose "success" is false is
        // handled as a refusal and carries statusCode 200.
        if (response.status == 200 && isTrue(answer.value(successKey))) {
            co_return success(answer, tokenAndUser());
        }
        co_return refusal(answerText(answer, messageOrError(), QStringLiteral("Login failed")), response.status);
    } catch (const std::exception& error) {
        // Reached when sending fails or jsonObject() raises, for instance on an HTML error page.
        // No statusCode is set here even if the server did answer.
        co_return failure(QStringLiteral("Network error: ") + AppError::messageOf(error));
    }
}

QCoro::Task<QVariantMap> RemoteUserService::registerToServer(QString email, QString name, QString password,
                                                             QString role, QString username,
                                                             std::optional<qint64> parentId,
                                                             std::optional<QString> token,
                                                             QString idempotencyKey) {
    try {
        ApiRequest request = ApiRequest::post(ApiConstants::url(QStringLiteral("/auth/register")))
                                 .idempotencyKey(idempotencyKey)
                                 .json(registerBody(email, name, password, role, username, parentId));
        // The token is attached only for a sub-user. A token passed without parentId is ignored,
        // and a sub-user without a usable token is still sent, leaving the refusal to the server.
        if (parentId && token && !token->isEmpty()) {
            request.bearer(*token);
        }
        const ApiResponse response = co_await ApiClient::send(request);
        const QJsonObject answer = response.jsonObject();
        if ((response.status == 200 || response.status == 201) && isTrue(answer.value(successKey))) {
            co_return success(answer, tokenAndUser() << messageKey);
        }
        co_return refusal(answerText(answer, messageOrError(), QStringLiteral("Registration failed")),
                          response.status);
    } catch (const std::exception& error) {
        const QString text = AppError::messageOf(error);
        qWarning().noquote() << "Registration error: " + text;
        co_return failure(QStringLiteral("Network error: ") + text);
    }
}

QCoro::Task<QList<User>> RemoteUserService::getUsers(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/auth/users"))).jsonContentType().bearer(token));
    // The status is checked before the body is read, so a refusal gives the fixed text even when
    // its body is not JSON.
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch users"));
    }
    const QJsonValue list = response.jsonObject().value(QStringLiteral("users"));
    if (!list.isArray()) {
        throw AppError(QStringLiteral("The server's answer holds no user list."));
    }
    QList<User> users;
    for (const QJsonValue& element : list.toArray()) {
        // One unreadable entry raises out of the loop and drops the accounts read before it. An
        // empty list is a valid answer and gives an empty result.
        users.append(userFromServer(element));
    }
    co_return users;
}

QCoro::Task<QVariantMap> RemoteUserService::changePasswordOnServer(QString currentPassword,
                                                                   QString newPassword, QString token) {
    try {
        const ApiResponse response = co_await ApiClient::send(
            ApiRequest::post(ApiConstants::url(QStringLiteral("/auth/change-password")))
                .bearer(token)
                .json(changePasswordBody(currentPassword, newPassword)));
        qInfo().noquote() << "Change password status: " + QString::number(response.status);
        const QJsonObject answer = response.jsonObject();
        // This endpoint reports success under "status", not under "success" as the login and
        // registration answers do.
        if (response.status == 200 && isTrue(answer.value(QStringLiteral("status")))) {
            co_return success(answer, QStringList(QStringLiteral("token")));
        }
        // Uses failure and not refusal, so the result holds no statusCode; only "message" is
        // looked up before the fixed text.
        co_return failure(answerText(answer, QStringList(messageKey), QStringLiteral("Failed")));
    } catch (const std::exception& error) {
        co_return failure(QStringLiteral("Network error: ") + AppError::messageOf(error));
    }
}
