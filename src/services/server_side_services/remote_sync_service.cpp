#include "services/server_side_services/remote_sync_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"

#include <QDebug>

QCoro::Task<QJsonObject> RemoteSyncService::fullSync(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))
            .bearer(token)
            .limitSilenceOnly()
            .answerLimit(ApiRequest::historyAnswerLimit));
    qInfo().noquote() << "Sync status: " + QString::number(response.status);
    if (response.status == 200) {
        co_return response.jsonObject();
    }
    if (response.status == 403) {
        throw AppError(QStringLiteral("SubUser not allowed to perform full sync"));
    }
    throw AppError(QStringLiteral("Full sync failed"));
}
