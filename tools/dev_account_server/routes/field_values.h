#pragma once

#include "dev_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <optional>

// Reading the values of request bodies, which the program sends as JSON numbers, as texts of numbers
// ("500.0") or as multipart text fields, and keeping them in the store as JSON numbers.
namespace FieldValues {

inline std::optional<double> number(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed)) {
            return parsed;
        }
    }
    return std::nullopt;
}

inline std::optional<qint64> integer(const QJsonValue& value) {
    const std::optional<double> parsed = number(value);
    if (!parsed || *parsed != std::trunc(*parsed)) {
        return std::nullopt;
    }
    return static_cast<qint64>(*parsed);
}

// A time the request gives (ISO-8601 text), kept as given: a record made offline keeps its own time.
// The server's own time when the request gives none.
inline QJsonValue timeOrNow(const QJsonValue& value) {
    if (value.isString() && QDateTime::fromString(value.toString(), Qt::ISODateWithMs).isValid()) {
        return value;
    }
    return DevStore::now();
}

inline QJsonValue numberOrZero(const QJsonValue& value) {
    return number(value).value_or(0.0);
}

inline QJsonValue integerOrNull(const QJsonValue& value) {
    const std::optional<qint64> parsed = integer(value);
    return parsed ? QJsonValue(*parsed) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue textOrNull(const QJsonValue& value) {
    return value.isString() ? value : QJsonValue(QJsonValue::Null);
}

inline QString text(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

// Whether another row of the collection already holds this non-empty value under key.
inline bool taken(const QJsonArray& rows, const QString& key, const QString& value,
                  std::optional<qint64> except) {
    if (value.isEmpty()) {
        return false;
    }
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        if (object.value(key).toString() == value &&
            (!except || object.value(QStringLiteral("id")).toInteger() != *except)) {
            return true;
        }
    }
    return false;
}

} // namespace FieldValues
