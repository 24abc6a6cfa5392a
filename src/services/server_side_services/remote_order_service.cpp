/*
 * Lists, creates and deletes orders on the account server, passing order data through as raw JSON
 * without mapping it to a model. Status 200 is the only success. List and create hand a refused
 * response to ServerAnswer::showToSession before they raise their fixed text; delete raises
 * directly.
 */
#include "services/server_side_services/remote_order_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>

QCoro::Task<QJsonArray> RemoteOrderService::getOrders(QString token) {
    // This request sets its own answer limit because the list is the whole order history, not one
    // page of it.
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/orders")))
            .bearer(token)
            .jsonContentType()
            .answerLimit(ApiRequest::historyAnswerLimit));
    if (response.status != 200) {
        // Has to come before the throw, which leaves the coroutine and would keep the session from
        // seeing the refusal.
        ServerAnswer::showToSession(response);
        throw AppError(QStringLiteral("Failed to fetch orders"));
    }
    co_return ServerAnswer::jsonArray(response);
}

// The order is sent exactly as given, with no check of its keys here, and the idempotency key is
// the caller's to choose and to repeat on a retry.
QCoro::Task<QJsonObject> RemoteOrderService::createOrder(QJsonObject order, QString token,
                                                         QString idempotencyKey) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/orders")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(order));
    qInfo().noquote() << "Order create status: " + QString::number(response.status);
    if (response.status != 200) {
        ServerAnswer::showToSession(response);
        throw response.refusal(QStringLiteral("Failed to create order"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteOrderService::deleteOrder(qint64 id, QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::remove(ApiConstants::url(QStringLiteral("/orders/") + QString::number(id)))
            .bearer(token)
            .jsonContentType());
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to delete order"));
    }
    // True is the only value ever returned; a failed delete shows up as an exception.
    co_return true;
}
