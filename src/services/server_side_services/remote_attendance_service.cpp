#include "services/server_side_services/remote_attendance_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {
ApiRequest withHeaders(ApiRequest request, const QString& token) {
    request.bearer(token).jsonContentType();
    return request;
}

QString url(const QString& path) {
    return ApiConstants::url(QStringLiteral("/attendance") + path);
}

// The elements of the array under key when "success" is the JSON true; empty otherwise. An element
// that is not an object fails the whole read.
QJsonArray successList(const QJsonObject& body, const QString& key) {
    if (body.value(QStringLiteral("success")) != QJsonValue(true) || !body.value(key).isArray()) {
        return {};
    }
    const QJsonArray elements = body.value(key).toArray();
    for (const QJsonValue& element : elements) {
        if (!element.isObject()) {
            throw AppError(QStringLiteral("An attendance answer holds an element that is not an object"));
        }
    }
    return elements;
}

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

QVariantMap networkError(const QString& cause) {
    return QVariantMap{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("Network error: ") + cause}};
}

QCoro::Task<QVariantMap> post(QString token, QString path, std::optional<QJsonObject> body,
                              std::optional<QString> fallback) {
    try {
        ApiRequest request = withHeaders(ApiRequest::post(url(path)), token);
        if (body) {
            request.json(*body);
        }
        const ApiResponse response = co_await ApiClient::send(request);
        co_return writeResult(response.jsonObject(), fallback);
    } catch (const std::exception& error) {
        co_return networkError(AppError::messageOf(error));
    }
}
} // namespace

QCoro::Task<QList<RegisterMember>> RemoteAttendanceService::staffRegister(QString token, QString from,
                                                                          QString to) {
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("from"), QString::fromLatin1(QUrl::toPercentEncoding(from)));
        query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(to)));
        const QString address = url(QStringLiteral("/register?")) + query.toString(QUrl::FullyEncoded);
        const ApiResponse response = co_await ApiClient::send(withHeaders(ApiRequest::get(address), token));
        QList<RegisterMember> members;
        for (const QJsonValue& element : successList(response.jsonObject(), QStringLiteral("members"))) {
            members.append(RegisterMember::fromJson(element.toObject()));
        }
        co_return members;
    } catch (const std::exception&) {
        co_return QList<RegisterMember>();
    }
}

QCoro::Task<QList<Attendance>> RemoteAttendanceService::list(QString token) {
    try {
        const ApiResponse response =
            co_await ApiClient::send(withHeaders(ApiRequest::get(url(QStringLiteral("/me"))), token));
        QList<Attendance> days;
        for (const QJsonValue& element : successList(response.jsonObject(), QStringLiteral("attendance"))) {
            days.append(Attendance::fromJson(element.toObject()));
        }
        co_return days;
    } catch (const std::exception&) {
        co_return QList<Attendance>();
    }
}

QCoro::Task<std::optional<Attendance>> RemoteAttendanceService::today(QString token) {
    try {
        const ApiResponse response =
            co_await ApiClient::send(withHeaders(ApiRequest::get(url(QStringLiteral("/today"))), token));
        const QJsonObject body = response.jsonObject();
        const QJsonValue record = body.value(QStringLiteral("attendance"));
        if (body.value(QStringLiteral("success")) != QJsonValue(true) || record.isNull() ||
            record.isUndefined()) {
            co_return std::nullopt;
        }
        if (!record.isObject()) {
            co_return std::nullopt;
        }
        co_return Attendance::fromJson(record.toObject());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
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
    const QJsonObject body{{QStringLiteral("employeeId"), employeeId},
                           {QStringLiteral("workDate"), workDate},
                           {QStringLiteral("status"), status.value_or(QString())}};
    co_return co_await post(token, QStringLiteral("/mark"), body, std::nullopt);
}
