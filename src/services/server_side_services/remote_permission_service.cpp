/*
 * Posts a sub-user's permission entries to the account server in one JSON request and returns the
 * decoded answer object.
 */
#include "services/server_side_services/remote_permission_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"

namespace {
// Built outside the coroutine: g++ 12 cannot compile initializer lists inside one.
QJsonObject uploadBody(const QJsonArray& permissions, qint64 userId) {
    // The user id is sent as a JSON number, so user 7 with no entries gives {"userId": 7,
    // "permissions": []}. The entries are neither checked nor reordered.
    return QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("permissions"), permissions}};
}
} // namespace

QCoro::Task<QJsonObject> RemotePermissionService::createPermissions(QJsonArray permissions, qint64 userId,
                                                                    QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/permissions")))
                                     .bearer(token)
                                     .json(uploadBody(permissions, userId)));
    // A 201 has to pass as well, as it is the standard HTTP answer to a POST that created
    // something.
    if (response.status != 200 && response.status != 201) {
        throw AppError(QStringLiteral("Failed to create permissions"));
    }
    co_return response.jsonObject();
}
