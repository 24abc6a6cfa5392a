#pragma once

#include <QList>
#include <QString>

class QHttpMultiPart;
class QObject;

// The text fields and optional file parts of a multipart form request.
class MultipartForm {
public:
    void addField(const QString& name, const QString& value);
    // A file part read from disk when the request is sent; the file name sent is the file's own.
    void addFile(const QString& name, const QString& filePath);

    const QList<std::pair<QString, QString>>& fields() const { return _fields; }

    // Builds the body. Raises AppError when a file part cannot be read.
    QHttpMultiPart* build(QObject* parent) const;

private:
    QList<std::pair<QString, QString>> _fields;
    QList<std::pair<QString, QString>> _files;
};
