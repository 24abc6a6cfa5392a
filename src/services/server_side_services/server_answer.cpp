/*
 * Turns parsed or raw server answers into checked lists and passes refused answers on to the
 * session manager. The list readers are all or nothing: the first element of the wrong kind
 * raises, and an empty list gives an empty result. No state is kept here.
 */
#include "services/server_side_services/server_answer.h"

#include "core/security/session_manager.h"
#include "core/values/server_id.h"

#include <QJsonDocument>

QJsonArray ServerAnswer::jsonArray(const ApiResponse& response) {
    const QJsonValue body = response.json();
    if (!body.isArray()) {
        throw AppError(QStringLiteral("The server's answer is not a JSON array."));
    }
    return body.toArray();
}

// Parses the raw body itself instead of calling response.json(), because fromJson yields an empty
// document on bad input and does not raise. The status thus reaches the session manager even
// without a readable body.
void ServerAnswer::showToSession(const ApiResponse& response) {
    // A body that is no JSON (an HTML error page) names no session code.
    const QJsonDocument body = QJsonDocument::fromJson(response.body);
    SessionManager::instance().inspect(response.status, body.isObject() ? QJsonValue(body.object()) : QJsonValue());
}

QList<qint64> ServerAnswer::integers(const QJsonValue& value, const QString& key) {
    if (!value.isArray()) {
        throw AppError(QStringLiteral("The server's \"%1\" is not a list.").arg(key));
    }
    QList<qint64> numbers;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isDouble()) {
            throw AppError(QStringLiteral("The server's \"%1\" holds something else than numbers.").arg(key));
        }
        numbers.append(element.toInteger());
    }
    return numbers;
}

// Unlike integers, leaves the decision about which JSON values are acceptable to ServerId::read.
QList<qint64> ServerAnswer::serverIds(const QJsonValue& value, const QString& key) {
    if (!value.isArray()) {
        throw AppError(QStringLiteral("The server's \"%1\" is not a list.").arg(key));
    }
    QList<qint64> ids;
    for (const QJsonValue& element : value.toArray()) {
        const std::optional<qint64> id = ServerId::read(element);
        if (!id) {
            throw AppError(QStringLiteral("The server's \"%1\" holds something that is no id.").arg(key));
        }
        ids.append(*id);
    }
    return ids;
}
