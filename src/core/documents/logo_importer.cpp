#include "core/documents/logo_importer.h"

#include "core/network/logo_validator.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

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
        const int height = qRound(picture.height() * double(LogoImporter::maxWidth) / picture.width());
        scaled = picture.scaled(LogoImporter::maxWidth, qMax(1, height), Qt::IgnoreAspectRatio,
                                Qt::FastTransformation);
    }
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

std::optional<QString> LogoImporter::importNow(const QString& pickedPath) {
    const QDir folder(LogoValidator::logosFolder());
    if (!folder.mkpath(QStringLiteral("."))) {
        qWarning().noquote() << "❌ Image error: the logos folder cannot be made";
        return std::nullopt;
    }
    const QString target = freeLogoPath(folder);

    QImageReader reader(pickedPath);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    bool written = false;
    if (!picture.isNull()) {
        QString problem;
        written = writeJpeg(logoImage(picture), target, &problem);
        if (!written) {
            qWarning().noquote() << "⚠️ Logo compress failed, copying original: " + problem;
        }
    }
    if (!written) {
        QFile original(pickedPath);
        if (!original.copy(target)) {
            qWarning().noquote() << "❌ Image error: " + original.errorString();
            return std::nullopt;
        }
    }
    qInfo().noquote() << "✅ Logo saved at: " + target;
    return target;
}

QCoro::Task<std::optional<QString>> LogoImporter::importPicked(QString pickedPath) {
    co_return co_await QtConcurrent::run(&LogoImporter::importNow, pickedPath);
}
