/*
 * Turns a picture path and a wanted size into a pixmap that exactly fills that size, sharing
 * results through one QCache keyed by size and path. A miss reads, scales, crops and stores the
 * picture; later calls get the stored pixmap until it is evicted or its path is forgotten. Nothing
 * here locks, so calls belong on the GUI thread, which QPixmap needs anyway.
 */
#include "desktop_screens/dashboard_screen/products/product_thumbnail_cache.h"

#include "core/picture_file_check.h"

#include <QCache>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace {

struct KeptThumbnail {
    QPixmap pixmap; // null when the path cannot be shown
};

QCache<QString, KeptThumbnail>& keptThumbnails() {
    // Costs in kilobytes: about 32 MB of thumbnails.
    static QCache<QString, KeptThumbnail> cache(32 * 1024);
    return cache;
}

QString thumbnailKey(const QString& path, const QSize& size) {
    return QStringLiteral("%1x%2|").arg(size.width()).arg(size.height()) + path;
}

QPixmap readThumbnail(const QString& path, const QSize& size) {
    if (!PictureFileCheck::isAcceptable(path)) {
        return {};
    }
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    const QSize target = size * ratio;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid()) {
        // Decoded no larger than needed to fill the target.
        reader.setScaledSize(original.scaled(target, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cuts the overhang evenly from both sides: an 800x600 picture for a 40x40 target is scaled to
    // 53x40, so the crop starts at x = 6.
    const QRect crop((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                     target.width(), target.height());
    QPixmap pixmap = QPixmap::fromImage(image.copy(crop));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap ProductThumbnailCache::thumbnail(const QString& path, const QSize& size) {
    if (path.isEmpty() || size.isEmpty()) {
        return {};
    }
    const QString key = thumbnailKey(path, size);
    if (const KeptThumbnail* kept = keptThumbnails().object(key)) {
        return kept->pixmap;
    }
    auto* kept = new KeptThumbnail{readThumbnail(path, size)};
    // Copied before the insert, because the cache then owns the entry and may delete it at once.
    const QPixmap pixmap = kept->pixmap;
    const qsizetype cost = std::max<qsizetype>(1, pixmap.width() * pixmap.height() * 4 / 1024);
    keptThumbnails().insert(key, kept, cost);
    return pixmap;
}

void ProductThumbnailCache::forget(const QString& path) {
    const QList<QString> keys = keptThumbnails().keys();
    for (const QString& key : keys) {
        // Everything after the first bar is the path, so "40x40|a|b.png" still matches "a|b.png",
        // and each kept size of the path goes.
        if (key.section(QLatin1Char('|'), 1) == path) {
            keptThumbnails().remove(key);
        }
    }
}
