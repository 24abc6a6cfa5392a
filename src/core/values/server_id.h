#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <optional>

// The account server's id of a row, as its answers carry it: a positive whole JSON number below 2^53
// (past that a JSON number no longer holds every whole number, so two rows could read as one). Text
// ("7"), a fraction, zero, a negative number, a missing or null value are no id.
class ServerId {
public:
    static constexpr qint64 limit = qint64(1) << 53;

    static std::optional<qint64> read(const QJsonValue& value);
    // A value of a JSON answer already turned into a QVariant (QJsonObject::toVariantMap).
    static std::optional<qint64> read(const QVariant& value);
    // The answer's "id".
    static std::optional<qint64> of(const QJsonObject& answer);
};
