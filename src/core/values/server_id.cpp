#include "core/values/server_id.h"

std::optional<qint64> ServerId::read(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // 0 stands for "not a whole number in range" here, and is no id anyway.
    const qint64 id = value.toInteger(0);
    if (id <= 0 || id >= limit) {
        return std::nullopt;
    }
    return id;
}

std::optional<qint64> ServerId::read(const QVariant& value) {
    return read(QJsonValue::fromVariant(value));
}

std::optional<qint64> ServerId::of(const QJsonObject& answer) {
    return read(answer.value(QStringLiteral("id")));
}
