/*
 * Builds the answers route handlers return, with JSON bodies written in compact form and failures
 * going through the same json() path.
 */
#include "dev_response.h"

#include <QJsonDocument>

DevResponse DevResponse::json(int status, const QJsonObject& object) {
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}

DevResponse DevResponse::json(int status, const QJsonArray& array) {
    return {status, QJsonDocument(array).toJson(QJsonDocument::Compact), "application/json"};
}

DevResponse DevResponse::raw(int status, QByteArray body, QByteArray contentType) {
    return {status, std::move(body), std::move(contentType)};
}

DevResponse DevResponse::failure(int status, const QString& message) {
    // The status is passed on unchanged; success is false whatever number is given.
    return json(status, QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}});
}
