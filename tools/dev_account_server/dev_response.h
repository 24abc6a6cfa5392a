/*
 * Holds an answer as plain values, a status, body bytes and their content type, with static
 * builders that fill the three together.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

struct DevResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static DevResponse json(int status, const QJsonObject& object);
    static DevResponse json(int status, const QJsonArray& array);
    static DevResponse raw(int status, QByteArray body, QByteArray contentType = "text/plain");
    // {"success": false, "message": message}
    static DevResponse failure(int status, const QString& message);
};
