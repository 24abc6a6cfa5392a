#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>

// A file part of a multipart form.
struct DevUploadedFile {
    QString field;
    QString fileName;
    QString contentType;
    QByteArray data;
};

// The signed-in account behind a request's bearer token.
struct DevAccount {
    qint64 id = 0;
    std::optional<qint64> parentId;
    QString name;
    QString username;
    QString email;
    QString role;
    bool active = true;
    QString createdOn;

    // The shop the account belongs to: its owner's id.
    qint64 ownerId() const { return parentId.value_or(id); }
    bool isOwner() const { return !parentId.has_value(); }
    QJsonObject toJson() const;
};

// One request as the route handlers see it.
struct DevRequest {
    QString method;
    QString path; // below "/api/v1"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHash<QString, QString> params; // "{name}" parts of the route pattern
    std::optional<DevAccount> account;
    QString token;

    QByteArray header(const QByteArray& name) const;
    bool isMultipart() const;
    // The JSON object of the body, or the text fields of a multipart form; empty when neither.
    QJsonObject fields() const;
    // The file parts of a multipart form.
    QList<DevUploadedFile> files() const;
    // What the request asks, as an idempotency key's repeats are compared: the method, the path and
    // the body read as it is meant (a JSON body parsed, a multipart form's fields and files, not the
    // boundary that differs at every send), hashed.
    QByteArray fingerprint() const;
    // An integer route parameter; nothing when it is missing or not an integer.
    std::optional<qint64> idParam(const QString& name = QStringLiteral("id")) const;
};
