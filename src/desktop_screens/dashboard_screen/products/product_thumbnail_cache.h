#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Product pictures made small once and kept: a picture is read only when its path passes
// PictureFileCheck (a local JPEG or PNG file of at most 2 MB), decoded at about the size shown,
// cropped to fill it, and kept for the run. A path that cannot be shown gives a null pixmap, and
// that answer is kept too, so painting a table of 100,000 products never reads a file twice.
class ProductThumbnailCache {
public:
    static QPixmap thumbnail(const QString& path, const QSize& size);
    // Forgets what is kept about a path (its file was just chosen again).
    static void forget(const QString& path);
};
