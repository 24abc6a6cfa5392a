#include "services/server_side_services/remote_shift_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>
#include <QJsonArray>

QCoro::Task<QJsonObject> RemoteShiftService::openShift(double cashInHand, QString token) {
    const QJsonObject body{{QStringLiteral("cashInHand"), cashInHand}};
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/shifts/open"))).bearer(token).json(body));
    qInfo().noquote() << "OPEN SHIFT STATUS: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to open shift"));
    }
    co_return response.jsonObject();
}

QCoro::Task<QJsonObject> RemoteShiftService::closeShift(double closingCash, double cashSales, QString token) {
    const QJsonObject body{{QStringLiteral("closingCash"), closingCash},
                           {QStringLiteral("cashSales"), cashSales}};
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::post(ApiConstants::url(QStringLiteral("/shifts/close"))).bearer(token).json(body));
    qInfo().noquote() << "CLOSE SHIFT STATUS: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to close shift"));
    }
    co_return response.jsonObject();
}

QCoro::Task<QList<ShiftModel>> RemoteShiftService::getShiftHistory(QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/shifts/history")))
                                     .bearer(token)
                                     .jsonContentType());
    qInfo().noquote() << "SHIFT HISTORY STATUS: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch shift history"));
    }
    QList<ShiftModel> shifts;
    for (const QJsonValue& element : ServerAnswer::jsonArray(response)) {
        shifts.append(ShiftModel::fromJson(element.toObject()));
    }
    co_return shifts;
}
