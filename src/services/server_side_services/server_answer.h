#pragma once

#include "core/network/api_response.h"
#include "core/shell/app_error.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// Readings of the account server's answers that several remote clients share. Each raises AppError
// with a fixed text when the answer does not have the expected shape.
class ServerAnswer {
public:
    // The body as a JSON array; raises "The server's answer is not a JSON array." otherwise.
    static QJsonArray jsonArray(const ApiResponse& response);

    // The body as a list of objects, each read by Record::fromServerJson. Raises the failure text
    // followed by ": the answer is not a list" or ": an element is not an object".
    template <typename Record>
    static QList<Record> records(const ApiResponse& response, const QString& failure) {
        const QJsonValue value = response.json();
        if (!value.isArray()) {
            throw AppError(failure + QStringLiteral(": the answer is not a list"));
        }
        QList<Record> records;
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isObject()) {
                throw AppError(failure + QStringLiteral(": an element is not an object"));
            }
            records.append(Record::fromServerJson(element.toObject()));
        }
        return records;
    }

    // Hands a refused answer (its status and its body, when that is JSON) to the session manager,
    // which signs the user out when the account was opened elsewhere or locked. The caller still
    // raises its own failure, whatever the manager decided.
    static void showToSession(const ApiResponse& response);

    // The whole numbers of the answer's member "key" (a value that is present). Raises when it is not
    // a list or holds anything else than numbers.
    static QList<qint64> integers(const QJsonValue& value, const QString& key);
    // The server ids of the answer's member "key", each read by ServerId. Raises when it is not a list
    // or holds anything that is no server id.
    static QList<qint64> serverIds(const QJsonValue& value, const QString& key);
};
