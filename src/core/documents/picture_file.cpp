/*
 * Decides whether a path names a picture that the program may open, and decodes it close to the
 * size it is shown at. check tests the form of the path, then the file, its size and its first
 * bytes; read calls check again before it decodes. The form comes first, so that a share or a URL
 * is refused from its text alone, before the file system is asked about it.
 */
#include "core/documents/picture_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>

namespace {
// Decoding a 2 MB file never needs more than this; a file that claims more is refused.
constexpr int decodeLimitMegabytes = 128;

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray jpegSignature("\xFF\xD8\xFF", 3);

// "png", "jpeg", or empty when the first bytes are neither.
QByteArray formatByContent(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty answer as unknown content, so check
    // reports it as notPicture.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Eight bytes cover both signatures; a file shorter than a signature simply does not match it.
    const QByteArray head = file.read(pngSignature.size());
    if (head.startsWith(pngSignature)) {
        return QByteArrayLiteral("png");
    }
    if (head.startsWith(jpegSignature)) {
        return QByteArrayLiteral("jpeg");
    }
    return {};
}
} // namespace

bool PictureFile::isLocalPath(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // A network share, however its slashes are written.
    const auto isSlash = [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\');
    };
    if (path.size() >= 2 && isSlash(path.at(0)) && isSlash(path.at(1))) {
        return false;
    }
    // A URL ("file:", "http:", ...); a drive letter ("C:") has a one-letter scheme and passes.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(path).hasMatch()) {
        return false;
    }
    // A relative path is refused too, as its meaning would depend on the working directory.
    return QDir::isAbsolutePath(path);
}

PictureFile::Check PictureFile::check(const QString& path) {
    if (!isLocalPath(path)) {
        return Check::notLocal;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return Check::missing;
    }
    if (info.size() > maxBytes) {
        return Check::tooLarge;
    }
    return formatByContent(path).isEmpty() ? Check::notPicture : Check::usable;
}

QString PictureFile::refusalText(Check check) {
    switch (check) {
    case Check::usable:
        return {};
    case Check::notLocal:
        return QStringLiteral("Choose a picture stored on this computer.");
    case Check::missing:
        return QStringLiteral("The picture file was not found.");
    case Check::tooLarge:
        return QStringLiteral("The picture is larger than 2 MB.");
    case Check::notPicture:
        return QStringLiteral("Choose a JPEG or PNG picture.");
    }
    return {};
}

QImage PictureFile::read(const QString& path, const QSize& box) {
    // An empty box is turned away here, since it would give no useful scale below.
    if (check(path) != Check::usable || box.isEmpty()) {
        return {};
    }
    QImageReader reader(path, formatByContent(path));
    // A static setting of QImageReader: it holds for the other readers of the process as well, not
    // just for this one.
    reader.setAllocationLimit(decodeLimitMegabytes);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    // The larger ratio makes the picture cover the box. For 1600 by 800 in a box of 100 by 100 the
    // ratios are 0.0625 and 0.125, and 0.125 gives 200 by 100.
    const double factor = std::max(static_cast<double>(box.width()) / size.width(),
                                   static_cast<double>(box.height()) / size.height());
    // At a factor of 1 or more the picture is decoded at its own size. Rounding up below keeps a
    // side from falling short of the box by a fraction of a pixel.
    if (factor < 1.0) {
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::ceil(size.width() * factor))),
                                   std::max(1, static_cast<int>(std::ceil(size.height() * factor)))));
    }
    return reader.read();
}
