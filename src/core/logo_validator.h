#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The shop's logo as bytes that are known to be a picture, for receipts and the till header. A logo
// is either a file inside the program's own logos folder (never a network or UNC path, never a file
// elsewhere), or an https address (plain http only for a loopback host, as for the server address).
// A downloaded logo may be at most 2 MB, must arrive within the request time limit, and is never
// followed to another scheme or origin. Whatever its source, the bytes must begin as a PNG, JPEG or
// GIF picture and decode within the image reader's allocation limit.
class LogoValidator {
public:
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;

    // The logo's bytes, or nothing for a missing, refused or unreadable logo. Never raises.
    static QCoro::Task<std::optional<QByteArray>> getValidImage(std::optional<QString> pathOrUrl);

    // Where the program keeps logo pictures: "logos" in the user's documents folder.
    static QString logosFolder();
    // Puts the logos folder elsewhere (tests); nothing restores the usual one.
    static void setLogosFolder(std::optional<QString> folder);
    // Whether a path names a network share ("\\host\..." or "//host/..."): never opened, nor even
    // looked for.
    static bool isNetworkPath(const QString& path);
    // Whether a local path names an existing file inside logosFolder() (links resolved).
    static bool isAllowedLocalPath(const QString& path);
    // Whether an address may be fetched: https, or http to a loopback host.
    static bool isAllowedAddress(const QString& url);
    // The bytes when they are a PNG, JPEG or GIF picture that decodes; otherwise nothing.
    static std::optional<QByteArray> validateImageFormat(const QByteArray& bytes);

    // The download's time limit; the request time limit (12 seconds) unless a test sets another.
    static void setTimeLimit(std::optional<std::chrono::milliseconds> limit);

private:
    static std::optional<QByteArray> readLocalImage(const QString& path);
    static QCoro::Task<std::optional<QByteArray>> fetchNetworkImage(QString url);
};
