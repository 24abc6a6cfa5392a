/*
 * Reads, creates and deletes cash entries through ApiClient and hands the server's JSON back
 * without converting it to a model. Fetching and creating raise on any status but 200, while
 * deleting reports every failure as false, so callers have to handle the two styles differently.
 */
#include "services/server_side_services/remote_cash_transaction_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

QCoro::Task<QJsonArray> RemoteCashTransactionService::getCashTransactions(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/finance/cash"))).bearer(token).jsonContentType());
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch cash transactions"));
    }
    co_return ServerAnswer::jsonArray(response);
}

QCoro::Task<QJsonObject> RemoteCashTransactionService::createCashTransaction(QString type, Money amount,
                                                                             std::optional<QString> note,
                                                                             QString token,
                                                                             QString idempotencyKey,
                                                                             QString createdOn) {
    // The amount leaves Money here and travels as a JSON number. A missing note is sent as an
    // explicit null, whereas an empty creation time leaves its key out altogether.
    QJsonObject body{{QStringLiteral("type"), type},
                     {QStringLiteral("amount"), amount.toDouble()},
                     {QStringLiteral("note"), note ? QJsonValue(*note) : QJsonValue(QJsonValue::Null)}};
    if (!createdOn.isEmpty()) {
        body.insert(QStringLiteral("createdOn"), createdOn);
    }
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/finance/cash")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(body));
    // Only 200 counts as success here, so a 201 would raise as well. The exception is built from
    // the response, unlike the plain AppError of the fetch.
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to create cash transaction"));
    }
    co_return response.jsonObject();
}

QCoro::Task<bool> RemoteCashTransactionService::deleteCashTransaction(qint64 id, QString token) {
    // The try block covers the awaited request too, so a transport failure ends as false just like
    // a refused delete; the caller cannot tell the two apart.
    try {
        const ApiResponse response = co_await ApiClient::send(
            ApiRequest::remove(ApiConstants::url(QStringLiteral("/finance/cash/") + QString::number(id)))
                .bearer(token)
                .jsonContentType());
        co_return response.status == 200;
    } catch (const std::exception&) {
        co_return false;
    }
}
