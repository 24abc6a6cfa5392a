/*
 * Looks for a picture first in QPixmapCache, then among the recent failures, and only then decodes
 * the file. Both stores are shared by all callers and have no lock here, so calls belong on the
 * GUI thread.
 */
#include "core/widgets/thumbnail_cache.h"

#include "core/documents/picture_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmapCache>

namespace {
// Files that could not be shown, and when: they are not tried again for a while.
QHash<QString, qint64>& unreadableThumbnails() {
    static QHash<QString, qint64> paths;
    return paths;
}

constexpr qint64 retryAfterMs = 30000;
} // namespace

bool ThumbnailCache::isLocalPicture(const QString& path) {
    return PictureFile::isUsable(path);
}

// Failures are kept by path alone, so forgetting one size lets every size be tried again, while
// pictures cached at other sizes stay.
void ThumbnailCache::forget(const QString& path, int size) {
    QPixmapCache::remove(QStringLiteral("thumb:%1:%2").arg(size).arg(path));
    unreadableThumbnails().remove(path);
}

QPixmap ThumbnailCache::thumbnail(const QString& path, int size) {
    const QString key = QStringLiteral("thumb:%1:%2").arg(size).arg(path);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) {
        return picture;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto failed = unreadableThumbnails().constFind(path);
    // A failure noted at 100000 ms gives a null pixmap without touching the file until 130000 ms.
    if (failed != unreadableThumbnails().cend() && now - *failed < retryAfterMs) {
        return {};
    }
    if (isLocalPicture(path)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        if (full.isValid() && !full.isEmpty()) {
            // Scaled while decoding so that only the small picture is ever held, then cropped to fill.
            const QSize scaled = full.scaled(size, size, Qt::KeepAspectRatioByExpanding);
            // For size 100, a 4000 x 3000 picture is decoded at 133 x 100 and clipped from x = 16.
            // The clip is square, so a rotation applied afterwards keeps its shape.
            reader.setScaledSize(scaled);
            reader.setScaledClipRect(
                QRect((scaled.width() - size) / 2, (scaled.height() - size) / 2, size, size));
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            picture = QPixmap::fromImage(image);
            QPixmapCache::insert(key, picture);
            unreadableThumbnails().remove(path);
            return picture;
        }
    }
    // Refused paths land here as well as failed decodes.
    unreadableThumbnails().insert(path, now);
    return {};
}
