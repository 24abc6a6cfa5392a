/*
 * Pushes batches of stock movements to the account server and reads back the recent ones of a
 * product. A push turns the answer into two parallel lists and a flag telling whether they can be
 * paired; a caller should look at that flag before it concludes anything from a missing position.
 * Lists that are absent count as empty, while values of the wrong kind are not silently skipped.
 */
#include "services/server_side_services/remote_stock_movement_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

#include <QJsonObject>

namespace {
// A list under the key, read by the reader; missing or null gives an empty list.
QList<qint64> listOf(const QJsonObject& object, const QString& key,
                     QList<qint64> (*read)(const QJsonValue&, const QString&)) {
    // A missing key yields an undefined value and an explicit null a null one; both mean "no
    // list". Anything else, even a non-list, is left to the reader to judge.
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    return read(value, key);
}
} // namespace

QCoro::Task<StockMovementBatchResult> RemoteStockMovementService::createBatch(QJsonArray movements,
                                                                              QString token) {
    const QJsonObject body{{QStringLiteral("movements"), movements}};
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/stock-movements"))).bearer(token).json(body));
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to push stock movements (%1)").arg(response.status));
    }
    const QJsonObject answer = response.jsonObject();
    StockMovementBatchResult result;
    result.indexes = listOf(answer, QStringLiteral("indexes"), &ServerAnswer::integers);
    result.ids = listOf(answer, QStringLiteral("ids"), &ServerAnswer::serverIds);
    // The isArray checks are needed because listOf turns a missing list into an empty one, and two
    // missing lists would match at length 0. Indexes [0, 2] with ids [51, 52] are whole: position
    // 0 got id 51, position 2 got 52. With "ids" missing the result is not whole, while two empty
    // lists sent as such are.
    result.whole = answer.value(QStringLiteral("indexes")).isArray() &&
                   answer.value(QStringLiteral("ids")).isArray() && result.indexes.size() == result.ids.size();
    co_return result;
}

QCoro::Task<QJsonArray> RemoteStockMovementService::getForProduct(qint64 productServerId, QString token) {
    // Product 7 gives "/stock-movements?productId=7&limit=100".
    const QString url = ApiConstants::url(
        QStringLiteral("/stock-movements?productId=%1&limit=%2").arg(productServerId).arg(100));
    const ApiResponse response = co_await ApiClient::send(ApiRequest::get(url).bearer(token));
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch stock movements (%1)").arg(response.status));
    }
    const QJsonValue data = response.jsonObject().value(QStringLiteral("data"));
    if (data.isNull() || data.isUndefined()) {
        co_return QJsonArray();
    }
    // A "data" of another type is raised, since toArray would turn it into an empty list that
    // looks like a product without movements.
    if (!data.isArray()) {
        throw AppError(QStringLiteral("The server's \"data\" is not a list."));
    }
    co_return data.toArray();
}
