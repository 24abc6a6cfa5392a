/*
 * Prepares a server's answer for the log. A body that parses as JSON is walked by redacted(),
 * which asks isSecretName() about each member name, and is written back in compact form; other
 * text has its blanks collapsed and is cut to plainTextLimit characters.
 */
#include "core/log_redaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int plainTextLimit = 300;
const QString hidden = QStringLiteral("***");

QJsonValue redacted(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A secret's value is replaced whole, even an object or array, while null stays
            // visible: {"pin":1234,"token":null} becomes {"pin":"***","token":null}.
            it.value() = LogRedaction::isSecretName(it.key()) && !it.value().isNull() ? QJsonValue(hidden)
                                                                                      : redacted(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) {
            *it = redacted(*it);
        }
        return array;
    }
    return value;
}
} // namespace

bool LogRedaction::isSecretName(const QString& name) {
    const QString lower = name.toLower();
    // Part of a name is enough: accessToken and userPin match, and so does shipping, which holds
    // pin.
    return lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("pin")) ||
           lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("secret"));
}

QString LogRedaction::answerBody(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        // Wrapped as a value because the top level may be an object or an array.
        const QJsonValue clean =
            redacted(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
        return QString::fromUtf8(clean.isObject()
                                     ? QJsonDocument(clean.toObject()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(clean.toArray()).toJson(QJsonDocument::Compact));
    }
    const QString text = QString::fromUtf8(body).simplified();
    return text.size() > plainTextLimit ? text.left(plainTextLimit) + QStringLiteral("…") : text;
}
