/*
 * Splits a multipart/form-data body at its boundary while the object is constructed. Parts whose
 * disposition carries a filename become files, the others text fields. Any early return leaves the
 * object invalid, though parts read up to then stay in the lists, so callers need to ask isValid()
 * first.
 */
#include "multipart_parser.h"

#include <QRegularExpression>

namespace {
QByteArray parameter(const QByteArray& header, const char* name) {
    const QRegularExpression pattern(QStringLiteral("%1=(\"([^\"]*)\"|([^;\\s]*))").arg(QLatin1String(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch()) {
        return {};
    }
    return (match.captured(2).isNull() ? match.captured(3) : match.captured(2)).toUtf8();
}
} // namespace

MultipartParser::MultipartParser(const QByteArray& contentType, const QByteArray& body) {
    if (!contentType.toLower().startsWith("multipart/form-data")) {
        return;
    }
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty()) {
        return;
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0) {
        return;
    }
    while (true) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--") {
            break; // closing delimiter
        }
        if (body.mid(position, 2) == "\r\n") {
            position += 2;
        }
        // The line break before a delimiter belongs to the delimiter, not to the data, so it is
        // part of the search and stays out of the part.
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        if (next < 0) {
            return;
        }
        const QByteArray part = body.mid(position, next - position);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        QByteArray disposition;
        QByteArray partType;
        for (const QByteArray& line : part.left(headerEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:")) {
                disposition = trimmed;
            } else if (trimmed.toLower().startsWith("content-type:")) {
                partType = trimmed.mid(13).trimmed();
            }
        }
        const QString name = QString::fromUtf8(parameter(disposition, "name"));
        // The 4 skips the blank line, "\r\n\r\n", between headers and data.
        const QByteArray data = part.mid(headerEnd + 4);
        if (disposition.contains("filename=")) {
            _files.append({name, QString::fromUtf8(parameter(disposition, "filename")), QString::fromUtf8(partType),
                           data});
        } else {
            _fields.insert(name, QString::fromUtf8(data));
        }
        // Skips the line break so that position is at the delimiter again, as the top of the loop
        // expects.
        position = next + 2;
    }
    // Reached only through the closing delimiter; a body cut off before it stays invalid.
    _valid = true;
}
