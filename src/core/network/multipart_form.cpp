/*
 * Gathers names, values and file paths, and turns them into a Qt multipart body on build(), text
 * fields first, then files, each in the order added. Files are not touched before build(), so a
 * missing one shows only there.
 */
#include "core/network/multipart_form.h"

#include "core/shell/app_error.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

namespace {
// For example, the name a"b is sent as "a%22b", outer quotes included.
QString quoted(QString text) {
    // A quote or a line break inside a header parameter would end it early.
    text.replace(QLatin1Char('"'), QLatin1String("%22"));
    text.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    text.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

void MultipartForm::addField(const QString& name, const QString& value) {
    _fields.append({name, value});
}

void MultipartForm::addFile(const QString& name, const QString& filePath) {
    _files.append({name, filePath});
}

// The parent owns the result; with a null parent the caller must delete it.
QHttpMultiPart* MultipartForm::build(QObject* parent) const {
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto& [name, value] : _fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=%1").arg(quoted(name)));
        part.setBody(value.toUtf8());
        multiPart->append(part);
    }
    for (const auto& [name, path] : _files) {
        // Being a child of the body, the file stays open as long as the body exists, which the
        // upload needs.
        auto* file = new QFile(path, multiPart);
        if (!file->open(QIODevice::ReadOnly)) {
            // The reason is copied first, since deleting the body deletes the file with it.
            const QString reason = file->errorString();
            delete multiPart;
            throw AppError(QStringLiteral("Cannot read the file %1: %2").arg(path, reason));
        }
        QHttpPart part;
        // One arg() call fills both places; in a chain, a "%1" within the name would be replaced
        // by the file name.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=%1; filename=%2")
                           .arg(quoted(name), quoted(QFileInfo(path).fileName())));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(path).name());
        // The part reads from the open file during sending instead of holding its content in
        // memory.
        part.setBodyDevice(file);
        multiPart->append(part);
    }
    return multiPart;
}
