/*
 * Checks a picked picture, redraws it and saves it as a new JPEG, stopping at the first check that
 * fails. importNow goes from the cheap tests to the costly ones: the form of the path, the file's
 * kind and size, its bytes, then a full decode. Only after these does it make the logos folder and
 * look for a free name. Its refusals go through one lambda that logs a technical line and returns
 * the sentence for the user in an Outcome. importPicked runs the same function through
 * QtConcurrent.
 */
#include "core/documents/logo_importer.h"

#include "core/documents/picture_file.h"
#include "core/network/logo_validator.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr const char* notPictureRefusal = "Choose a PNG, JPEG or GIF picture.";

// A name no earlier logo has: the time of the pick in milliseconds, one later while it is taken.
QString freeLogoPath(const QDir& folder) {
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do {
        path = folder.filePath(QStringLiteral("logo_%1.jpg").arg(stamp++));
    } while (QFile::exists(path));
    return path;
}

// The picture as the logo keeps it: at most 600 pixels wide, on white where it was transparent.
QImage logoImage(const QImage& picture) {
    QImage scaled = picture;
    if (picture.width() > LogoImporter::maxWidth) {
        // Keeps the proportions: 1200 by 900 becomes 600 by 450. A picture of 3000 by 1 would
        // round to height 0, so the height is held at 1 or more.
        const int height = qRound(picture.height() * double(LogoImporter::maxWidth) / picture.width());
        scaled = picture.scaled(LogoImporter::maxWidth, qMax(1, height), Qt::IgnoreAspectRatio,
                                Qt::FastTransformation);
    }
    // JPEG has no transparency, so only a picture with an alpha channel needs the white ground.
    if (!scaled.hasAlphaChannel()) {
        return scaled;
    }
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return flat;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed encoding leaves
// no partial logo at the path. On false, the reason is in problem, which must not be null.
bool writeJpeg(const QImage& image, const QString& path, QString* problem) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = file.errorString();
        return false;
    }
    if (!image.save(&file, "JPG", LogoImporter::jpegQuality)) {
        *problem = QStringLiteral("the picture could not be encoded as JPEG");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

} // namespace

LogoImporter::Outcome LogoImporter::importNow(const QString& pickedPath) {
    const auto refuse = [](const QString& why, const QString& logLine) {
        qWarning().noquote() << "Image error: " + logLine;
        return Outcome{std::nullopt, why};
    };
    // What the path names is looked at only once it is known to be a file of this computer.
    if (!PictureFile::isLocalPath(pickedPath) || LogoValidator::isNetworkPath(pickedPath)) {
        return refuse(PictureFile::refusalText(PictureFile::Check::notLocal),
                      QStringLiteral("the picked logo is not a file on this computer"));
    }
    const QFileInfo info(pickedPath);
    // False for a folder as well as for a path where nothing exists, so both get the same refusal.
    if (!info.isFile()) {
        return refuse(PictureFile::refusalText(PictureFile::Check::missing),
                      QStringLiteral("the picked logo was not found"));
    }
    if (info.size() > LogoValidator::maxBytes) {
        return refuse(PictureFile::refusalText(PictureFile::Check::tooLarge),
                      QStringLiteral("the picked logo is larger than 2 MB"));
    }
    QFile file(pickedPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(QStringLiteral("The picture could not be read."), file.errorString());
    }
    // Reads one byte past the limit, so that a file that has grown since its size was checked
    // shows up as too large without being read whole.
    const QByteArray bytes = file.read(LogoValidator::maxBytes + 1);
    file.close();
    // A PNG, JPEG or GIF by its first bytes, decoded within the reader's allocation limit.
    if (bytes.size() > LogoValidator::maxBytes || !LogoValidator::validateImageFormat(bytes)) {
        return refuse(QString::fromLatin1(notPictureRefusal),
                      QStringLiteral("the picked logo is not a PNG, JPEG or GIF picture that opens"));
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Turns the pixels as the file's orientation mark asks before the width is limited: a 3000 by
    // 2000 photo marked for a quarter turn counts as 2000 wide and is saved as 600 by 900.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return refuse(QString::fromLatin1(notPictureRefusal), reader.errorString());
    }

    const QDir folder(LogoValidator::logosFolder());
    // The path "." makes the folder itself with any missing parents, and succeeds when it is
    // already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        return refuse(QStringLiteral("The logo could not be saved."),
                      QStringLiteral("the logos folder cannot be made"));
    }
    const QString target = freeLogoPath(folder);
    QString problem;
    if (!writeJpeg(logoImage(picture), target, &problem)) {
        return refuse(QStringLiteral("The logo could not be saved."), problem);
    }
    qInfo().noquote() << "Logo saved at: " + target;
    return Outcome{target, QString()};
}

// The path is taken by value, so it lives in the coroutine while the worker runs on its own copy.
QCoro::Task<LogoImporter::Outcome> LogoImporter::importPicked(QString pickedPath) {
    co_return co_await QtConcurrent::run(&LogoImporter::importNow, pickedPath);
}
