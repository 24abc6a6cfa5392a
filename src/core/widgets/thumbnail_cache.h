#pragma once

#include <QPixmap>
#include <QString>

// Small square pictures of product files for the lists, cropped to fill, read once and kept. Only a
// picture that PictureFile accepts is ever opened: an absolute path on this computer to a
// regular file of at most 2 MB whose content is a JPEG or PNG picture. A URL, a network or relative
// path (as the server gives them), a larger file or anything else gives no picture.
class ThumbnailCache {
public:
    // The picture at that size; a null pixmap when the file cannot be shown.
    static QPixmap thumbnail(const QString& path, int size);
    // Whether the path names a picture that may be opened.
    static bool isLocalPicture(const QString& path);
    // Forgets what is kept of the path at that size (its file was just chosen again).
    static void forget(const QString& path, int size);
};
