#include "core/network/api_response.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <utility>

QJsonValue ApiResponse::json() const {
    // Wrapped in an array so that bare values ("true", "12") parse like any other JSON text.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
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
