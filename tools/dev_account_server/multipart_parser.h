#pragma once

#include "dev_request.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// Reads a multipart/form-data body into its text fields and file parts.
class MultipartParser {
public:
    MultipartParser(const QByteArray& contentType, const QByteArray& body);

    bool isValid() const { return _valid; }
    const QJsonObject& fields() const { return _fields; }
    const QList<DevUploadedFile>& files() const { return _files; }

private:
    bool _valid = false;
    QJsonObject _fields;
    QList<DevUploadedFile> _files;
};
