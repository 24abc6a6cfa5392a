#include "core/network/api_response.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <utility>

namespace {
// Whether the text starts (after blanks) with an object or a list, which parse as they are.
bool opensObjectOrList(const QByteArray& text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return c == '{' || c == '[';
        }
    }
    return false;
}
} // namespace

QJsonValue ApiResponse::json() const {
    QJsonParseError error{};
    if (opensObjectOrList(body)) {
        // Parsed in place: a large answer is not copied first.
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError) {
            return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        }
    }
    // Other texts are wrapped in an array, so that bare values ("true", "12") parse like any other
    // JSON text.
    const QJsonDocument document = error.error == QJsonParseError::NoError
                                       ? QJsonDocument::fromJson("[" + body + "]", &error)
                                       : QJsonDocument();
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        const QString start = LogRedaction::answerBody(body.left(80));
        throw AppError(QStringLiteral("The server's answer is not valid JSON (%1): %2")
                           .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                                         : QStringLiteral("empty body"),
                                start));
    }
    return document.array().first();
}

QJsonObject ApiResponse::jsonObject() const {
    const QJsonValue value = json();
    if (!value.isObject()) {
        throw AppError(QStringLiteral("The server's answer is not a JSON object."));
    }
    return value.toObject();
}

ServerRefusal ApiResponse::refusal(QString message) const {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QString serverMessage =
        document.isObject() ? document.object().value(QStringLiteral("message")).toString() : QString();
    return ServerRefusal(status, std::move(message), serverMessage);
}
