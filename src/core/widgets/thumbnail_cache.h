#pragma once

#include <QPixmap>
#include <QString>

// Small square pictures of product files for the lists, cropped to fill, read once and kept. Only a
// picture on this computer is ever opened: an absolute path to a regular file of at most 2 MB whose
// content is a JPEG or PNG picture. A URL, a network or relative path (as the server gives them), a
// larger file or anything else gives no picture.
class ThumbnailCache {
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    // The picture at that size; a null pixmap when the file cannot be shown.
    static QPixmap thumbnail(const QString& path, int size);
    // Whether the path names a picture that may be opened.
    static bool isLocalPicture(const QString& path);
};
