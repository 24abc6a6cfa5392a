#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The one rule for pictures that the program opens from this computer (employee, customer and
// supplier photos): an absolute path of an existing regular file on this computer (never a network
// share such as "\\host\..." or "//host/...", never a URL), at most 2 MB, and a JPEG or PNG by its
// content, whatever its name says. Paths that came from the server name files of another computer
// and fail the first test. A picture is decoded already scaled down to the size it is shown at.
class PictureFile {
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    enum class Check { usable, notLocal, missing, tooLarge, notPicture };

    static Check check(const QString& path);
    static bool isUsable(const QString& path) { return check(path) == Check::usable; }
    // Whether the text is an absolute path on this computer's own disks.
    static bool isLocalPath(const QString& path);
    // The English sentence that tells the user why a picture was refused; empty for a usable one.
    static QString refusalText(Check check);

    // The picture scaled to cover the box (the smaller side fills it, the other may overflow), never
    // enlarged; a null image when the file fails the rule or cannot be decoded.
    static QImage read(const QString& path, const QSize& box);
};
