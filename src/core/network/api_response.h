#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ServerRefusal;

// An HTTP answer of the account server: its status and its body, read only where an operation
// needs it.
struct ApiResponse {
    int status = 0;
    QByteArray body;

    bool isOk() const { return status == 200; }
    QString text() const { return QString::fromUtf8(body); }

    // The body parsed as JSON. Raises AppError when the body is not JSON (an HTML error page, say).
    QJsonValue json() const;
    // The body parsed as a JSON object. Raises AppError when it is anything else.
    QJsonObject jsonObject() const;
    // The refusal this answer is, with the text given and the server's own "message" (when the body
    // holds one).
    ServerRefusal refusal(QString message) const;
};
