/*
 * Sends the attendance requests through ApiClient along two paths. A read sends a GET, has the
 * answer checked by attendanceReadAnswer, takes its list or record from the body and converts it
 * inside attendanceRecord, so an unreadable record raises with that read's own failure text. A
 * write goes through post, which turns the answer as well as an exception into a result map.
 * Nothing is kept between calls: the token comes with each one.
 */
#include "services/server_side_services/remote_attendance_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/network/request_failure.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/server_answer.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {
// The request is taken by value so that a fresh one from ApiRequest::get or post can be passed
// straight in. The setters change it in place, which is why their result is dropped and the
// request itself returned.
ApiRequest withHeaders(ApiRequest request, const QString& token) {
    request.bearer(token).jsonContentType();
    return request;
}

// The path must begin with its own slash: "/me" becomes "/attendance/me".
QString url(const QString& path) {
    return ApiConstants::url(QStringLiteral("/attendance") + path);
}

// A read's answer: status 200 and a JSON object whose "success" is the JSON true. Anything else
// raises the read's failure (a refused session shown to the session manager first); a transport
// failure or a time-out reaches the caller as it is.
QJsonObject attendanceReadAnswer(const ApiResponse& response, const QString& failure) {
    if (response.status != 200) {
        // This has to come before the throw, which leaves the function.
        ServerAnswer::showToSession(response);
        // The failure text is filled in first, so it must hold no place marker of its own, or the
        // status would land there. Example: "Failed to fetch your attendance (status 500)".
        throw response.refusal(QStringLiteral("%1 (status %2)").arg(failure).arg(response.status));
    }
    QJsonObject body;
    // Whatever jsonObject raises is replaced by one sentence that begins with the read's failure
    // text; the parser's own message is dropped.
    try {
        body = response.jsonObject();
    } catch (const std::exception&) {
        throw AppError(failure + QStringLiteral(": the answer is not JSON"));
    }
    // The comparison includes the type: the text "true", the number 1 and a missing key all differ
    // from QJsonValue(true) and fail the read.
    if (body.value(QStringLiteral("success")) != QJsonValue(true)) {
        throw AppError(failure + QStringLiteral(": the server did not report success"));
    }
    return body;
}

// The objects of the array under key; anything else there fails the read.
QJsonArray attendanceListOf(const QJsonObject& body, const QString& key, const QString& failure) {
    // A missing key gives an undefined value, which is no array and fails here; an empty array
    // passes and gives an empty result.
    if (!body.value(key).isArray()) {
        throw AppError(failure + QStringLiteral(": the answer holds no list"));
    }
    const QJsonArray elements = body.value(key).toArray();
    // The elements are checked before one is converted, because toObject on anything but an object
    // quietly gives an empty object, and a record would then be read from nothing.
    for (const QJsonValue& element : elements) {
        if (!element.isObject()) {
            throw AppError(failure + QStringLiteral(": an element is not an object"));
        }
    }
    return elements;
}

// A record the server sent that cannot be read fails the read, with why.
template <typename Read> auto attendanceRecord(const QString& failure, Read read) {
    // The return type follows the callable, so one wrapper serves both models. The callable runs
    // before the wrapper returns, so the callers' lambdas may capture their local values by
    // reference.
    try {
        return read();
    } catch (const std::exception& error) {
        throw AppError(failure + QStringLiteral(": ") + AppError::messageOf(error));
    }
}

// Picks the message in the order "message", "error", fallback. A JSON null counts as missing, but
// an empty text counts as a message and ends the search. Example: {"success": false, "error": "Too
// late"} gives success false and the message "Too late", even when a fallback was passed.
QVariantMap writeResult(const QJsonObject& body, const std::optional<QString>& fallback) {
    QVariant message;
    const QJsonValue own = body.value(QStringLiteral("message"));
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (!own.isNull() && !own.isUndefined()) {
        message = own.toVariant().toString();
    } else if (!error.isNull() && !error.isUndefined()) {
        message = error.toVariant().toString();
    } else if (fallback) {
        message = *fallback;
    }
    return QVariantMap{{QStringLiteral("success"), body.value(QStringLiteral("success")) == QJsonValue(true)},
                       {QStringLiteral("message"), message}};
}

// post calls this for whatever its try block throws, so the prefix also precedes a parse error of
// an answer that did arrive.
QVariantMap networkError(const std::exception& error) {
    return QVariantMap{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("Network error: ") + AppError::messageOf(error)},
                       {QStringLiteral("failure"), RequestFailure::sentenceOf(error)}};
}

// The parameters are held by value because the coroutine outlives its first suspension; the
// fallback is read only after the answer is there.
QCoro::Task<QVariantMap> post(QString token, QString path, std::optional<QJsonObject> body,
                              std::optional<QString> fallback) {
    try {
        ApiRequest request = withHeaders(ApiRequest::post(url(path)), token);
        if (body) {
            request.json(*body);
        }
        const ApiResponse response = co_await ApiClient::send(request);
        // No other status is looked at: a 400 or 500 with a JSON object as its body still goes to
        // writeResult, so the body decides about success and the server's own message is kept.
        if (response.status == 401 || response.status == 403) {
            ServerAnswer::showToSession(response);
        }
        co_return writeResult(response.jsonObject(), fallback);
    } catch (const std::exception& error) {
        co_return networkError(error);
    }
}
} // namespace

QCoro::Task<QList<RegisterMember>> RemoteAttendanceService::staffRegister(QString token, QString from,
                                                                          QString to) {
    const QString failure = QStringLiteral("Failed to fetch the staff register");
    QUrlQuery query;
    // QUrlQuery expects encoded values and leaves a plus sign as it is, so the values are encoded
    // beforehand. A date such as 2024-05-01 holds no character that needs it and gives
    // "from=2024-05-01".
    query.addQueryItem(QStringLiteral("from"), QString::fromLatin1(QUrl::toPercentEncoding(from)));
    query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(to)));
    const QString address = url(QStringLiteral("/register?")) + query.toString(QUrl::FullyEncoded);
    const ApiResponse response = co_await ApiClient::send(withHeaders(ApiRequest::get(address), token));
    const QJsonObject body = attendanceReadAnswer(response, failure);
    QList<RegisterMember> members;
    // One unreadable member ends the whole read with an exception; a partial register is not
    // returned.
    for (const QJsonValue& element : attendanceListOf(body, QStringLiteral("members"), failure)) {
        members.append(attendanceRecord(failure, [&element] { return RegisterMember::fromJson(element.toObject()); }));
    }
    co_return members;
}

QCoro::Task<QList<Attendance>> RemoteAttendanceService::list(QString token) {
    const QString failure = QStringLiteral("Failed to fetch your attendance");
    const ApiResponse response =
        co_await ApiClient::send(withHeaders(ApiRequest::get(url(QStringLiteral("/me"))), token));
    const QJsonObject body = attendanceReadAnswer(response, failure);
    QList<Attendance> days;
    for (const QJsonValue& element : attendanceListOf(body, QStringLiteral("attendance"), failure)) {
        days.append(attendanceRecord(failure, [&element] { return Attendance::fromJson(element.toObject()); }));
    }
    co_return days;
}

QCoro::Task<std::optional<Attendance>> RemoteAttendanceService::today(QString token) {
    const QString failure = QStringLiteral("Failed to fetch today's attendance");
    const ApiResponse response =
        co_await ApiClient::send(withHeaders(ApiRequest::get(url(QStringLiteral("/today"))), token));
    const QJsonObject body = attendanceReadAnswer(response, failure);
    // A null and an absent key both mean that there is no record. Any other value that is not an
    // object raises below.
    const QJsonValue record = body.value(QStringLiteral("attendance"));
    if (record.isNull() || record.isUndefined()) {
        co_return std::nullopt; // nothing recorded today
    }
    if (!record.isObject()) {
        throw AppError(failure + QStringLiteral(": the record is not an object"));
    }
    co_return attendanceRecord(failure, [&record] { return Attendance::fromJson(record.toObject()); });
}

QCoro::Task<QVariantMap> RemoteAttendanceService::checkIn(QString token) {
    co_return co_await post(token, QStringLiteral("/check-in"), std::nullopt,
                            QStringLiteral("Something went wrong"));
}

QCoro::Task<QVariantMap> RemoteAttendanceService::checkOut(QString token) {
    co_return co_await post(token, QStringLiteral("/check-out"), std::nullopt,
                            QStringLiteral("Something went wrong"));
}

QCoro::Task<QVariantMap> RemoteAttendanceService::markAllToday(QString token) {
    co_return co_await post(token, QStringLiteral("/mark-all-today"), std::nullopt,
                            QStringLiteral("Something went wrong"));
}

QCoro::Task<QVariantMap> RemoteAttendanceService::mark(QString token, qint64 employeeId,
                                                       std::optional<QString> status, QString workDate) {
    // The "status" key is sent even without a status, then as the empty text, which is how a mark
    // is cleared.
    const QJsonObject body{{QStringLiteral("employeeId"), employeeId},
                           {QStringLiteral("workDate"), workDate},
                           {QStringLiteral("status"), status.value_or(QString())}};
    // No fallback is passed, unlike in the three calls above, so the message can stay an invalid
    // QVariant.
    co_return co_await post(token, QStringLiteral("/mark"), body, std::nullopt);
}
