/*
 * Masks secret values in an answer body by one of two routes. A body that parses as JSON is walked
 * as a tree and written back compact; one that does not is searched as text with a pattern and
 * then shortened. Both routes ask isSecretName which members to mask, so a new secret word added
 * there reaches both. Failure messages take a separate path that looks at the exception's type and
 * at the first colon.
 */
#include "core/security/log_redaction.h"

#include "core/shell/app_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr int plainTextLimit = 300;
const QString hidden = QStringLiteral("***");

QJsonValue redacted(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A secret member is masked whole, even when it holds an object or array, so nothing
            // beneath it is visited. A null stays null, which shows in the log that no value was
            // there.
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
// Text that is not JSON may still be JSON cut short: a secret member's value is hidden there too,
// up to its closing quote, the next separator or the end of the text.
QString hideSecretsInText(const QString& text) {
    // Group 1 is the name, group 2 the value: a string whose closing quote may be missing, or a
    // bare run such as a number. In {"token":"ab the second group is "ab, and the result is
    // {"token":"***".
    static const QRegularExpression member(
        QStringLiteral(R"re("([^"\\]*)"\s*:\s*("(?:[^"\\]|\\.)*"?|[^\s,}\]"]+))re"));
    QString clean;
    // End of the last masked value in the source text; what lies between two masked values is
    // copied unchanged.
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = member.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!LogRedaction::isSecretName(match.captured(1)) || match.captured(2) == QLatin1String("null")) {
            continue;
        }
        clean += text.mid(copied, match.capturedStart(2) - copied);
        clean += QLatin1Char('"') + hidden + QLatin1Char('"');
        copied = match.capturedEnd(2);
    }
    clean += text.mid(copied);
    return clean;
}
} // namespace

bool LogRedaction::isSecretName(const QString& name) {
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("pin")) ||
           lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("secret"));
}

QString LogRedaction::answerBody(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        const QJsonValue clean =
            redacted(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
        return QString::fromUtf8(clean.isObject()
                                     ? QJsonDocument(clean.toObject()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(clean.toArray()).toJson(QJsonDocument::Compact));
    }
    // Masking comes before the cut, so the limit counts masked text: at most 300 characters plus
    // the ellipsis. Whitespace runs, line breaks included, become single spaces.
    const QString text = hideSecretsInText(QString::fromUtf8(body).simplified());
    return text.size() > plainTextLimit ? text.left(plainTextLimit) + QStringLiteral("…") : text;
}

QString LogRedaction::failureForLog(const std::exception& error) {
    if (dynamic_cast<const TransportError*>(&error) != nullptr || dynamic_cast<const TimeoutError*>(&error) != nullptr) {
        return AppError::messageOf(error);
    }
    const QString message = AppError::messageOf(error);
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    return colon < 0 ? message : message.left(colon);
}
