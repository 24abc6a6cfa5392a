#pragma once

#include <QString>
#include <QtGlobal>

// Decides whether a picture path may be opened as a file on this computer: an absolute local path (never an
// address such as "https://…" or "file:…", never a network share such as "\\server\share" or
// "//server/share") of an existing regular file of at most 2 MB whose content begins as a JPEG or a
// PNG does. Paths that came from the server are thereby never opened.
class PictureFileCheck {
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    enum class Verdict { accepted, notLocal, missing, tooLarge, notJpegOrPng };

    static Verdict check(const QString& path);
    static bool isAcceptable(const QString& path) { return check(path) == Verdict::accepted; }
    // Whether the text names a place on this computer, before looking at the file.
    static bool isLocalPath(const QString& path);
};
