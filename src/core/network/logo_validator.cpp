/*
 * Turns a logo's path or web address into the bytes of a picture that can be decoded, or into
 * nothing. getValidImage() sends web addresses to fetchNetworkImage() and any other text to
 * readLocalImage(); each first checks where the picture comes from, then its size, and ends in
 * validateImageFormat(). A refused logo is an empty result and not an exception, so callers have
 * one case to handle.
 */
#include "core/network/logo_validator.h"

#include "core/network/api_client.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// A decoded logo never needs more than this much memory; larger pictures are refused.
constexpr int logoAllocationLimitMb = 64;

// Both are shared by the whole program; while empty, ApiClient's time limit and the "logos" folder
// in the user's documents apply.
std::optional<std::chrono::milliseconds> logoTimeLimit;
std::optional<QString> logoFolderOverride;

bool logoHostIsLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool startsWithBytes(const QByteArray& bytes, std::initializer_list<unsigned char> signature) {
    if (bytes.size() < static_cast<qsizetype>(signature.size())) {
        return false;
    }
    qsizetype index = 0;
    for (const unsigned char byte : signature) {
        if (static_cast<unsigned char>(bytes.at(index++)) != byte) {
            return false;
        }
    }
    return true;
}

} // namespace

void LogoValidator::setTimeLimit(std::optional<std::chrono::milliseconds> limit) {
    logoTimeLimit = limit;
}

void LogoValidator::setLogosFolder(std::optional<QString> folder) {
    logoFolderOverride = std::move(folder);
}

QString LogoValidator::logosFolder() {
    if (logoFolderOverride) {
        return *logoFolderOverride;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("logos"));
}

bool LogoValidator::isNetworkPath(const QString& path) {
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// Network paths are turned away by their text alone, before any file call could contact another
// machine.
bool LogoValidator::isAllowedLocalPath(const QString& path) {
    if (isNetworkPath(path)) {
        return false;
    }
    const QFileInfo file(path);
    // Canonical paths have ".." and symbolic links resolved, so a link inside the folder that
    // points outside it is refused. They are empty for what does not exist, hence the check below.
    const QString folder = QFileInfo(logosFolder()).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !file.isFile()) {
        return false;
    }
    // The added slash keeps out sibling folders: with the folder /home/a/logos,
    // /home/a/logos-old/x.png does not match.
    return canonical.startsWith(folder + QLatin1Char('/'));
}

bool LogoValidator::isAllowedAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && logoHostIsLoopback(parsed.host()));
}

// Tests the first bytes, then decodes the picture to prove it whole enough to show. The bytes come
// back unchanged, not encoded again.
std::optional<QByteArray> LogoValidator::validateImageFormat(const QByteArray& bytes) {
    const bool png = startsWithBytes(bytes, {137, 80, 78, 71});
    const bool jpeg = startsWithBytes(bytes, {255, 216, 255});
    const bool gif = startsWithBytes(bytes, {71, 73, 70, 56});
    // The JPEG signature has three bytes, so the size test still refuses an input of just those
    // three.
    if (bytes.size() < 4 || !(png || jpeg || gif)) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Counts the memory of the decoded picture, which a small compressed file can far exceed; past
    // the limit, read() gives a null image.
    reader.setAllocationLimit(logoAllocationLimitMb);
    if (reader.read().isNull()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> LogoValidator::readLocalImage(const QString& path) {
    if (!isAllowedLocalPath(path)) {
        qWarning().noquote() << "Logo not read: only pictures in the program's logos folder are used";
        return std::nullopt;
    }
    QFile file(path);
    // The size is tested before reading, so an oversized file is never loaded. A file of exactly
    // maxBytes is accepted.
    if (file.size() <= 0 || file.size() > maxBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return validateImageFormat(file.readAll());
}

QCoro::Task<std::optional<QByteArray>> LogoValidator::fetchNetworkImage(QString url) {
    if (!isAllowedAddress(url)) {
        qWarning().noquote() << "Logo not fetched: only https addresses are used";
        co_return std::nullopt;
    }
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QPointer<QNetworkReply> reply = ApiClient::network().get(request);
    // However the coroutine ends, the reply is aborted and deleted, along with the timer, its
    // child. Deletion is deferred because the coroutine may be resumed from one of the reply's own
    // signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* pending) {
        pending->abort();
        pending->deleteLater();
    });
    QNetworkReply* raw = reply.data();
    // Too large, announced or arriving: stop at once.
    auto tooLarge = std::make_shared<bool>(false);
    // An unannounced total is -1 and does not trip the limit; the bytes received then decide.
    // abort() finishes the reply, which ends the wait below. The flag is shared because the reply
    // can outlive this coroutine's frame.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    auto* timer = new QTimer(raw);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, raw, [raw] { raw->abort(); });
    // Started once and not renewed by progress, so it limits the whole download: 12 seconds when
    // neither limit has been changed.
    timer->start(logoTimeLimit.value_or(ApiClient::timeLimit()));
    co_await qCoro(raw).waitForFinished();
    timer->stop();
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply that never got a status reads as 0 and is refused here too.
    if (*tooLarge || raw->error() != QNetworkReply::NoError || status != 200) {
        co_return std::nullopt;
    }
    const QByteArray body = raw->readAll();
    if (body.isEmpty() || body.size() > maxBytes) {
        co_return std::nullopt;
    }
    co_return validateImageFormat(body);
}

QCoro::Task<std::optional<QByteArray>> LogoValidator::getValidImage(std::optional<QString> pathOrUrl) {
    try {
        if (!pathOrUrl || pathOrUrl->isEmpty()) {
            co_return std::nullopt;
        }
        if (pathOrUrl->startsWith(QLatin1String("http://")) || pathOrUrl->startsWith(QLatin1String("https://"))) {
            // Awaited inside the try block, so that an exception from the download is caught here
            // as well.
            co_return co_await fetchNetworkImage(*pathOrUrl);
        }
        co_return readLocalImage(*pathOrUrl);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Logo not loaded: " + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}
