#include "core/picture_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool PictureFileCheck::isLocalPath(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return false;
    }
    if (path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")) ||
        path.startsWith(QLatin1String("\\/")) || path.startsWith(QLatin1String("/\\"))) {
        return false; // a network share
    }
    // A scheme of two letters or more ("http:", "file:", "smb:"); "C:" is a drive.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !scheme.match(path).hasMatch();
}

PictureFileCheck::Verdict PictureFileCheck::check(const QString& path) {
    const QFileInfo info(path);
    // A relative path is how the server names its pictures: never resolved against this folder.
    if (!isLocalPath(path) || !info.isAbsolute()) {
        return Verdict::notLocal;
    }
    if (!info.exists() || !info.isFile()) {
        return Verdict::missing;
    }
    if (info.size() > maxBytes) {
        return Verdict::tooLarge;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Verdict::missing;
    }
    const QByteArray head = file.read(8);
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xFF\xD8\xFF", 3);
    if (head.startsWith(png) || head.startsWith(jpeg)) {
        return Verdict::accepted;
    }
    return Verdict::notJpegOrPng;
}
