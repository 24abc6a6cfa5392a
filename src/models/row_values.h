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

// An empty text is stored as NULL, so that a unique column (an e-mail, a username) binds only real
// values.
inline QVariant textOrNull(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? QVariant(*text) : QVariant();
}

} // namespace RowValues
