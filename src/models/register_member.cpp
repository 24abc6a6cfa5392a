/*
 * Builds one register line from the server's JSON, strict about the employee id and the shape of
 * the days, lenient about the rest.
 */
#include "models/register_member.h"

#include "core/shell/app_error.h"
#include "core/values/server_id.h"
#include "models/json_text.h"

RegisterMember RegisterMember::fromJson(const QJsonObject& object) {
    const std::optional<qint64> employeeId = ServerId::read(object.value(QStringLiteral("employeeId")));
    if (!employeeId) {
        throw AppError(QStringLiteral("Register member without an integer \"employeeId\""));
    }
    RegisterMember member;
    member.employeeId = *employeeId;
    const auto text = [&object](const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing or null text becomes an empty string; other values go through JsonText.
        return value.isNull() || value.isUndefined() ? QString() : JsonText::of(value);
    };
    member.name = text("name");
    member.designation = text("designation");
    const QJsonValue days = object.value(QStringLiteral("days"));
    if (!days.isNull() && !days.isUndefined()) {
        if (!days.isObject()) {
            throw AppError(QStringLiteral("Register member \"days\" is not an object"));
        }
        const QJsonObject marks = days.toObject();
        // Keys are kept as sent, unchecked; QMap sorts them, which puts "yyyy-MM-dd" keys in date
        // order.
        for (auto it = marks.begin(); it != marks.end(); ++it) {
            member.days.insert(it.key(), JsonText::of(it.value()));
        }
    }
    const QJsonValue mtd = object.value(QStringLiteral("mtd"));
    // Anything but a JSON number counts as 0, even a text such as "12".
    member.mtd = mtd.isDouble() ? mtd.toDouble() : 0.0;
    return member;
}
