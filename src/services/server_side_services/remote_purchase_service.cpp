/*
 * Lists, creates, updates and deletes purchases on the account server, with bodies that the caller
 * has already built as JSON. Each coroutine sends one request, logs the status, and raises unless
 * it is 200. Create returns the server's answer object; update and delete return true and leave
 * the answer's body unread. Update and delete need the server id, which purchasePath puts into the
 * address.
 */
#include "services/server_side_services/remote_purchase_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"

#include <QDebug>

namespace {
QString purchasePath(qint64 serverId) {
    return ApiConstants::url(QStringLiteral("/purchases/%1").arg(serverId));
}
} // namespace

QCoro::Task<QJsonArray> RemotePurchaseService::getPurchases(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/purchases"))).bearer(token).jsonContentType());
    qInfo().noquote() << "Get purchases status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch purchases"));
    }
    const QJsonValue value = response.json();
    // Kept apart from the status failure by its longer text. Without the test, toArray would turn
    // an answer of another type into an empty list, and the caller would take it for a shop
    // without purchases.
    if (!value.isArray()) {
        throw AppError(QStringLiteral("Failed to fetch purchases: the answer is not a list"));
    }
    co_return value.toArray();
}

// The body does not have to contain a row id or creation time, so the idempotency key is a
// separate argument. A retry has to repeat the same key to be recognised as the same purchase.
QCoro::Task<QJsonObject> RemotePurchaseService::createPurchase(QJsonObject body, QString token,
                                                               QString idempotencyKey) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/purchases")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(body));
    qInfo().noquote() << "Create purchase status: " + QString::number(response.status);
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create purchase"));
    }
    co_return response.jsonObject();
}

// The result is never false: a refusal arrives as an exception, so callers need a handler and not
// a test of the value.
QCoro::Task<bool> RemotePurchaseService::updatePurchase(qint64 serverId, QJsonObject body, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::put(purchasePath(serverId)).bearer(token).json(body));
    qInfo().noquote() << "Update purchase status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to update purchase"));
    }
    co_return true;
}

// Works on the server id alone, so a purchase that was never sent has nothing to pass here.
QCoro::Task<bool> RemotePurchaseService::deletePurchase(qint64 serverId, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::remove(purchasePath(serverId)).bearer(token).jsonContentType());
    qInfo().noquote() << "Delete purchase status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete purchase"));
    }
    co_return true;
}
