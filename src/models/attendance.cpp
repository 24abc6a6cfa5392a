/*
 * Turns one attendance object from JSON into the record the program holds, and works out the time
 * between its two moments. fromJson checks the types of the plain fields before it reads anything,
 * so a bad one throws before a record is begun; none of those checked fields is kept in the
 * result. Null and absent values are treated alike throughout.
 */
#include "models/attendance.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/json_text.h"

#include <cmath>

namespace {
std::optional<QDateTime> moment(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return IsoDateTime::parse(JsonText::of(value));
}

void requireIntegerOrNull(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined()) {
        return;
    }
    // JSON numbers are read as doubles, so a whole number is one that truncation leaves unchanged:
    // 7.0 passes, 7.5 throws.
    if (!value.isDouble() || value.toDouble() != std::trunc(value.toDouble())) {
        throw AppError(QStringLiteral("Attendance field \"%1\" is not an integer").arg(QLatin1String(key)));
    }
}

void requireTextOrNull(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isNull() && !value.isUndefined() && !value.isString()) {
        throw AppError(QStringLiteral("Attendance field \"%1\" is not a text").arg(QLatin1String(key)));
    }
}
} // namespace

std::optional<std::chrono::milliseconds> Attendance::worked() const {
    if (!checkIn || !checkOut) {
        return std::nullopt;
    }
    // From 09:00 to 17:30 gives 30,600,000 ms; a check-out earlier than the check-in gives a
    // negative length.
    return std::chrono::milliseconds(checkIn->msecsTo(*checkOut));
}

Attendance Attendance::fromJson(const QJsonObject& object) {
    requireIntegerOrNull(object, "id");
    requireIntegerOrNull(object, "userId");
    requireTextOrNull(object, "memberName");
    requireTextOrNull(object, "memberRole");
    requireTextOrNull(object, "note");
    Attendance attendance;
    attendance.workDate = moment(object.value(QStringLiteral("workDate")));
    attendance.checkIn = moment(object.value(QStringLiteral("checkIn")));
    attendance.checkOut = moment(object.value(QStringLiteral("checkOut")));
    const QJsonValue status = object.value(QStringLiteral("status"));
    // A null or absent status leaves the struct's default in place.
    if (!status.isNull() && !status.isUndefined()) {
        attendance.status = JsonText::of(status);
    }
    return attendance;
}
