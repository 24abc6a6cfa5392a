/*
 * Opens and closes shifts on the account server and fetches their history. An open or close builds
 * a JSON body, adds the optional parts it was given, posts it with an idempotency key and returns
 * the answer object. The keys are derived here from the local shift row but passed in by the
 * caller, so a repeated send has to bring the same key again. A close needs the shift's server id,
 * which the answer to the open supplies.
 */
#include "services/server_side_services/remote_shift_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/idempotency_key.h"
#include "services/server_side_services/server_answer.h"

#include <QDebug>
#include <QJsonArray>

namespace {
// A moment as the server keeps shift times: UTC, with its zone.
QString serverTime(const QDateTime& moment) {
    // The moment is converted to UTC first, so the text ends in "Z": 14:30 in a zone five hours
    // ahead of UTC is sent as 09:30:00.000Z on that date.
    return moment.toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

QCoro::Task<QJsonObject> RemoteShiftService::openShift(double cashInHand, QString token,
                                                       QString idempotencyKey, QDateTime startTime) {
    QJsonObject body{{QStringLiteral("cashInHand"), cashInHand}};
    // A default QDateTime is invalid; the key is then left out altogether instead of being sent as
    // an empty text.
    if (startTime.isValid()) {
        body.insert(QStringLiteral("startTime"), serverTime(startTime));
    }
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/shifts/open")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(body));
    qInfo().noquote() << "Open shift status: " + QString::number(response.status);
    if (response.status != 200) {
        // The refusal is built from the response itself, so the caller gets more than a fixed
        // text, unlike the plain AppError of the history call.
        throw response.refusal(QStringLiteral("Failed to open shift"));
    }
    co_return response.jsonObject();
}

QCoro::Task<QJsonObject> RemoteShiftService::closeShift(qint64 shiftServerId, double closingCash,
                                                        double cashSales, QString token,
                                                        QString idempotencyKey, std::optional<Totals> totals) {
    QJsonObject body{{QStringLiteral("shiftId"), shiftServerId},
                     {QStringLiteral("closingCash"), closingCash},
                     {QStringLiteral("cashSales"), cashSales}};
    if (totals) {
        // The end time is optional even within given totals: when it is invalid, the sales figures
        // and cashCounted still go out, without "endTime".
        if (totals->endTime.isValid()) {
            body.insert(QStringLiteral("endTime"), serverTime(totals->endTime));
        }
        body.insert(QStringLiteral("totalSales"), totals->totalSales);
        body.insert(QStringLiteral("totalOrders"), totals->totalOrders);
        body.insert(QStringLiteral("cashCounted"), totals->cashCounted);
    }
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/shifts/close")))
                                     .bearer(token)
                                     .idempotencyKey(idempotencyKey)
                                     .json(body));
    qInfo().noquote() << "Close shift status: " + QString::number(response.status);
    // Must come before the check for 200, which would raise on a 409. A close that is repeated
    // after its first answer was lost thus ends as a success. The object returned here is made up
    // locally and holds none of the server's fields for the shift; "alreadyClosed" tells it apart
    // from a real answer.
    if (response.status == 409) {
        // The server has this shift closed already: the close it needs has happened.
        co_return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("alreadyClosed"), true}};
    }
    if (response.status != 200) {
        throw response.refusal(QStringLiteral("Failed to close shift"));
    }
    co_return response.jsonObject();
}

QString RemoteShiftService::openKey(const ShiftModel& shift) {
    const QString key = IdempotencyKey::forRow(QStringLiteral("shifts"), shift.id, shift.createdOn);
    // Open and close start from the same row key, so the suffix keeps them apart: a row key K
    // gives K:open and K:close. An empty key stays empty, because a bare ":open" would be shared
    // by every shift without a key.
    return key.isEmpty() ? key : key + QStringLiteral(":open");
}

QString RemoteShiftService::closeKey(const ShiftModel& shift) {
    const QString key = IdempotencyKey::forRow(QStringLiteral("shifts"), shift.id, shift.createdOn);
    return key.isEmpty() ? key : key + QStringLiteral(":close");
}

QCoro::Task<QList<ShiftModel>> RemoteShiftService::getShiftHistory(QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/shifts/history")))
                                     .bearer(token)
                                     .jsonContentType());
    qInfo().noquote() << "Shift history status: " + QString::number(response.status);
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch shift history"));
    }
    QList<ShiftModel> shifts;
    for (const QJsonValue& element : ServerAnswer::jsonArray(response)) {
        // An element that is not an object reaches fromJson as an empty object, since toObject
        // does not raise. What fromJson raises is not caught here, so no partial list is returned.
        shifts.append(ShiftModel::fromJson(element.toObject()));
    }
    co_return shifts;
}
