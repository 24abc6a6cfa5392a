#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace test_support {

// A JSON object written as text, as the map a record reads it from.
inline QVariantMap jsonMap(const char* text) {
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

} // namespace test_support
