#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

// Small conversions shared by the records when they write rows and server bodies: an absent value is
// NULL in a row (an invalid QVariant) and null in JSON.
namespace RowValues {

template <typename T> QVariant orNull(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

inline QJsonValue jsonOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue jsonOrNull(const std::optional<qint64>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An empty e-mail is stored as NULL, so that the unique e-mail columns bind only real addresses.
inline QVariant emailOrNull(const std::optional<QString>& email) {
    return email && !email->isEmpty() ? QVariant(*email) : QVariant();
}

} // namespace RowValues
