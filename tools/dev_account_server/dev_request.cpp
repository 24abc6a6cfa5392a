/*
 * Turns the raw headers and body of a request into what handlers ask for. The Content-Type header
 * decides how the body is read: fields(), files() and fingerprint() take the multipart parser for
 * a form, and otherwise treat the body as JSON. Nothing is cached, so each call parses the body
 * again.
 */
#include "dev_request.h"

#include "multipart_parser.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonParseError>

QJsonObject DevAccount::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("parentId"), parentId ? QJsonValue(*parentId) : QJsonValue()},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("username"), username.isEmpty() ? QJsonValue() : QJsonValue(username)},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("status"), active},
                       {QStringLiteral("createdOn"), createdOn}};
}

// Names compare without regard to case and the first match wins; an absent header gives an empty
// array, which isMultipart() then takes as not a form.
QByteArray DevRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool DevRequest::isMultipart() const {
    return header("Content-Type").toLower().startsWith("multipart/form-data");
}

QJsonObject DevRequest::fields() const {
    if (isMultipart()) {
        return MultipartParser(header("Content-Type"), body).fields();
    }
    // A body that is not valid JSON, or whose top level is an array, ends up as an empty object
    // here.
    return QJsonDocument::fromJson(body).object();
}

QList<DevUploadedFile> DevRequest::files() const {
    if (!isMultipart()) {
        return {};
    }
    return MultipartParser(header("Content-Type"), body).files();
}

QByteArray DevRequest::fingerprint() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(method.toUtf8() + ' ' + path.toUtf8() + '\n');
    if (isMultipart()) {
        const MultipartParser form(header("Content-Type"), body);
        // A JSON object lists its members in one order whatever the order they came in.
        hash.addData(QJsonDocument(form.fields()).toJson(QJsonDocument::Compact));
        for (const DevUploadedFile& file : form.files()) {
            hash.addData(file.field.toUtf8() + '\n' + file.fileName.toUtf8() + '\n');
            // The file's digest has a fixed length, so the end of one file and the start of the
            // next cannot be confused. The part's content type is left out.
            hash.addData(QCryptographicHash::hash(file.data, QCryptographicHash::Sha256));
        }
        return hash.result().toHex();
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    // Compact output drops whitespace differences, so {"a": 1} and {"a":1} hash alike; a body that
    // does not parse is hashed byte for byte.
    hash.addData(error.error == QJsonParseError::NoError ? json.toJson(QJsonDocument::Compact) : body);
    return hash.result().toHex();
}

std::optional<qint64> DevRequest::idParam(const QString& name) const {
    bool ok = false;
    // A missing parameter yields an empty string, which fails the conversion just as "abc" does.
    const qint64 id = params.value(name).toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return id;
}
