/*
 * Fetches the account's full data set in one request, either as a JSON object in memory or written
 * to a path with progress reports. Both ways share the request and the status check, so they keep
 * the same limits and raise the same errors.
 */
#include "services/server_side_services/remote_sync_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"

#include <QDebug>

namespace {
// A full history can be large and slow, hence an answer limit of its own and a time limit on
// silence only, not on the whole transfer.
ApiRequest fullSyncRequest(const QString& token) {
    return ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))
        .bearer(token)
        .limitSilenceOnly()
        .answerLimit(ApiRequest::historyAnswerLimit);
}

// Raises the failure an answer other than 200 stands for.
void refuseUnlessOk(int status) {
    qInfo().noquote() << "Sync status: " + QString::number(status);
    if (status == 200) {
        return;
    }
    // Has its own text so that a sub-user's missing right can be told from other failures.
    if (status == 403) {
        throw AppError(QStringLiteral("SubUser not allowed to perform full sync"));
    }
    throw AppError(QStringLiteral("Full sync failed"));
}
} // namespace

QCoro::Task<QJsonObject> RemoteSyncService::fullSync(QString token) {
    const ApiResponse response = co_await ApiClient::send(fullSyncRequest(token));
    refuseUnlessOk(response.status);
    co_return response.jsonObject();
}

QCoro::Task<void> RemoteSyncService::fullSyncInto(QString token, QString path, ApiRequest::Progress progress) {
    // The status is checked only after the send has ended, so the file at the path should be used
    // only once this task has finished without raising.
    const ApiResponse response =
        co_await ApiClient::send(fullSyncRequest(token).answerInto(path).onProgress(std::move(progress)));
    refuseUnlessOk(response.status);
}
