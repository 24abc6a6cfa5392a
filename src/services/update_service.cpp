/*
 * Looks for a newer release, offers it, and downloads, verifies and starts its installer. The
 * automatic and the manual check both ask the server through fetchLatest, compare versions, await
 * the offer prompt and then run downloadAndInstall. That step fetches the installer and a separate
 * signature file and starts the installer only after the signature has verified. Prompts,
 * replacement functions, the size limit and the flag for an open offer sit in one process-wide
 * state. Without an offer prompt set beforehand, no update is offered.
 */
#include "services/update_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/shell/app_version.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <sodium.h>

namespace {
// Counts redirects, not requests: the first request plus five redirects makes at most six.
constexpr int updateRedirectLimit = 5;
// The signature is expected as base64 text; 64 bytes become 88 characters, so this limit leaves
// room while still stopping a wrong, large answer.
constexpr qint64 signatureSizeLimit = 4096;
// The time-out message in fetchChecked spells out 12 seconds, so the two have to be changed
// together.
constexpr int silenceLimitMs = 12000;
const QString installerName = QStringLiteral("pos_update.exe");

// Empty functions mean the default: no prompt is shown, the built-in installer start is used, and
// the manual check runs its own code. dialogShown keeps the automatic check from putting a second
// offer over an open one.
struct UpdateState {
    UpdateService::Prompts prompts;
    UpdateService::InstallerStart installerStart;
    UpdateService::ManualCheck manualCheck;
    qint64 sizeLimit = UpdateService::defaultSizeLimit;
    bool dialogShown = false;
};

// One instance for the whole process, created on first use. Its fields have no lock, so they must
// be used from one thread.
UpdateState& updateState() {
    static UpdateState state;
    return state;
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool startInstaller(const QString& path) {
    // Written as data; started as a program by its owner alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QProcess::startDetached(path, {})) {
        return false;
    }
    qInfo().noquote() << "Waiting before closing app...";
    // The function returns at once and the event loop quits the program 10 seconds later, which
    // lets the awaiting callers finish first. If the start failed, the timer is not set and the
    // program goes on running.
    QTimer::singleShot(10000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    return true;
}

// An address, or the target of a redirect, that is not on a trusted host.
class UntrustedAddress : public AppError {
public:
    using AppError::AppError;
};

// Disconnecting first keeps late signals from reaching handlers that still point to the sink.
// deleteLater is needed because the coroutine may be resumed from inside one of the reply's own
// signals, where deleting it directly would pull the object from under Qt.
struct UpdateReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply != nullptr) {
            reply->disconnect();
            reply->deleteLater();
        }
    }
};

// Carries the reason for an abort from the signal handlers to the coroutine. The handlers must not
// throw through Qt's signal delivery, so they set a flag and abort, and the coroutine raises after
// the wait.
struct DownloadWatch {
    bool tooLarge = false;
    bool silent = false;
    bool writeFailed = false;
    qint64 written = 0;
};

// Fetches the address into the sink, following redirects only to addresses that pass the same
// check, refusing more than `limit` bytes and giving up after 12 seconds without a byte. Raises.
QCoro::Task<void> fetchChecked(QUrl url, QIODevice* sink, qint64 limit,
                               std::function<void(qint64, qint64)> progress) {
    for (int hop = 0; hop <= updateRedirectLimit; ++hop) {
        // Stands inside the loop so that the first address and each redirect target are checked
        // before a request goes out.
        if (!UpdateService::isTrustedDownloadUrl(url)) {
            throw UntrustedAddress(QStringLiteral("the address is not on a trusted host: ") + url.host());
        }
        QNetworkRequest request(url);
        // Qt 6 follows redirects by itself by default, which would skip the address check above.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply, UpdateReplyDeleter> reply(ApiClient::network().get(request));
        QNetworkReply* raw = reply.get();
        auto watch = std::make_shared<DownloadWatch>();
        // The timer is a child of the reply and goes away with it, so each hop has its own.
        auto* silence = new QTimer(raw);
        silence->setSingleShot(true);
        silence->setInterval(silenceLimitMs);
        QObject::connect(silence, &QTimer::timeout, raw, [raw, watch] {
            watch->silent = true;
            raw->abort();
        });
        // Stops an oversized download as soon as its headers announce it. The header may be
        // missing or wrong, so the bytes are counted as they arrive too.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, watch, limit] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit) {
                watch->tooLarge = true;
                raw->abort();
            }
        });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, watch, silence, sink, limit] {
            // Each arrival restarts the countdown, so a slow but steady download is not cut off,
            // however long it takes.
            silence->start();
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200) {
                return; // a redirect's or a refusal's body is not the file
            }
            const QByteArray piece = raw->readAll();
            // Checked before writing, so the sink does not grow past the limit. With a limit of
            // 4096 and 4000 bytes written, a piece of 200 aborts, while one of 96 still fits.
            if (watch->written + piece.size() > limit) {
                watch->tooLarge = true;
                raw->abort();
                return;
            }
            if (sink->write(piece) != piece.size()) {
                watch->writeFailed = true;
                raw->abort();
                return;
            }
            watch->written += piece.size();
        });
        if (progress) {
            QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                             [progress](qint64 received, qint64 total) { progress(received, total); });
        }
        // Started before the wait so that connecting and waiting for the first byte count as
        // silence too.
        silence->start();
        co_await raw;
        silence->stop();
        // The flags come before the status, because an aborted reply may already carry status 200
        // and would otherwise pass as a finished download.
        if (watch->tooLarge) {
            throw AppError(QStringLiteral("the download is larger than %1 bytes").arg(limit));
        }
        if (watch->silent) {
            throw TimeoutError(QStringLiteral("the download stopped for 12 seconds"));
        }
        if (watch->writeFailed) {
            throw AppError(QStringLiteral("the download could not be written"));
        }
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came at all, for instance when the connection
        // failed.
        if (!status.isValid()) {
            throw TransportError(QStringLiteral("no answer: ") + raw->errorString());
        }
        const int code = status.toInt();
        if (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) {
            const QUrl target = raw->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (!target.isValid()) {
                throw AppError(QStringLiteral("a redirect without a target"));
            }
            // A redirect target may be relative, so it is resolved against the address that sent
            // it. The new address is checked at the top of the next round.
            url = url.resolved(target);
            sink->seek(0);
            watch->written = 0;
            continue;
        }
        if (code != 200) {
            throw ServerRefusal(code, QStringLiteral("the server answered %1").arg(code));
        }
        co_return;
    }
    throw AppError(QStringLiteral("too many redirects"));
}

// Deletes the private folder with its contents. It has to be called on each path that gives up,
// because automatic removal is switched off in downloadAndInstall.
void removeDownload(QTemporaryDir* folder) {
    if (folder != nullptr) {
        folder->remove();
    }
}
} // namespace

void UpdateService::setPrompts(Prompts prompts) {
    // New prompts stand over a new window, where nothing has been offered yet.
    updateState().prompts = std::move(prompts);
    updateState().dialogShown = false;
}

void UpdateService::setInstallerStart(InstallerStart start) {
    updateState().installerStart = std::move(start);
}

void UpdateService::setManualCheck(ManualCheck check) {
    updateState().manualCheck = std::move(check);
}

void UpdateService::setSizeLimit(qint64 bytes) {
    updateState().sizeLimit = bytes;
}

// Without a public key no installer could be verified, so both checks stop here before contacting
// the server.
bool UpdateService::isSetUp() {
    return !AppConfig::instance().updatePublicKey().trimmed().isEmpty();
}

QString UpdateService::currentVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? AppVersion::text() : version;
}

QCoro::Task<std::optional<UpdateRelease>> UpdateService::fetchLatest() {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/updates/latest"))));
    // An empty result means the server named no release; a successful answer lacking the version
    // or the address raises instead. The manual check reports both as failed.
    if (response.status != 200) {
        co_return std::nullopt;
    }
    const QJsonObject answer = response.jsonObject();
    if (answer.value(QStringLiteral("success")) != QJsonValue(true)) {
        co_return std::nullopt;
    }
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    const QJsonValue version = data.value(QStringLiteral("version"));
    const QJsonValue url = data.value(QStringLiteral("download_url"));
    if (!version.isString() || !url.isString()) {
        throw AppError(QStringLiteral("the update answer lacks \"version\" or \"download_url\""));
    }
    const QJsonValue force = data.value(QStringLiteral("force_update"));
    // Only the number 1 forces an update. A JSON true or the text "1" leaves it optional.
    co_return UpdateRelease{version.toString(), url.toString(), force.isDouble() && force.toDouble() == 1.0};
}

// Compares part by part as numbers, so "1.10.0" is newer than "1.9.5", which a text comparison
// would get wrong.
bool UpdateService::isUpdateAvailable(const QString& current, const QString& latest) {
    const QStringList currentParts = current.split(QLatin1Char('.'));
    const QStringList latestParts = latest.split(QLatin1Char('.'));
    QList<qint64> have;
    QList<qint64> offered;
    // Both versions are read completely before anything is compared. A part such as "0-beta", or
    // an empty version, makes the answer false, so an unreadable version offers no update.
    for (const auto& [parts, numbers] :
         {std::pair{&currentParts, &have}, std::pair{&latestParts, &offered}}) {
        for (const QString& part : *parts) {
            bool ok = false;
            const qint64 number = part.toLongLong(&ok);
            if (!ok || number < 0) {
                qWarning().noquote() << "Version compare error: \"" + part + "\" is not a whole number";
                return false;
            }
            numbers->append(number);
        }
    }
    for (qsizetype i = 0; i < offered.size(); ++i) {
        // With equal leading parts the longer offered version wins: "1.2.0" counts as newer than
        // "1.2", while "1.2" is not newer than "1.2.0".
        if (i >= have.size() || have.at(i) < offered.at(i)) {
            return true;
        }
        if (have.at(i) > offered.at(i)) {
            return false;
        }
    }
    return false;
}

bool UpdateService::isTrustedDownloadUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString host = url.host().toLower();
    // Plain http is accepted only for this machine itself; other hosts need https and an entry in
    // the configured list.
    if (url.scheme() == QLatin1String("http")) {
        return isLoopback(host);
    }
    return url.scheme() == QLatin1String("https") &&
           AppConfig::instance().trustedUpdateHosts().contains(host);
}

// Reads the file in pieces through libsodium's multi-part signing interface, so a large installer
// is not loaded whole. That interface signs a hash of the data: a signature made with the one-shot
// crypto_sign_detached over the same file does not verify here.
bool UpdateService::verifySignature(const QString& path, const QByteArray& signatureBase64,
                                    const QByteArray& publicKeyBase64) {
    if (sodium_init() < 0) {
        return false;
    }
    // Surrounding white space, such as a final line break in the signature file, is allowed. A
    // foreign character inside the text makes decoding fail instead of being skipped.
    const auto decode = [](const QByteArray& text) {
        return QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto signatureRead = decode(signatureBase64);
    const auto keyRead = decode(publicKeyBase64);
    if (!signatureRead || !keyRead) {
        return false;
    }
    const QByteArray signature = signatureRead.decoded;
    const QByteArray key = keyRead.decoded;
    // libsodium takes bare pointers and reads fixed lengths from them, so shorter data would be
    // read past its end.
    if (signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        // A read error refuses the file; treating it as the end would check only part of the
        // installer.
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(piece.constData()),
                           static_cast<unsigned long long>(read));
    }
    return crypto_sign_final_verify(&state, reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

const char* UpdateService::messageOf(UpdateInstall failure) {
    // Meant for failures only: each value other than untrusted, started included, gives the
    // general failure text.
    return failure == UpdateInstall::untrusted ? untrustedMessage : failedMessage;
}

QCoro::Task<UpdateInstall> UpdateService::downloadAndInstall(QString url) {
    const QUrl address(url);
    if (!isTrustedDownloadUrl(address)) {
        qWarning().noquote() << "Untrusted update URL rejected";
        co_return UpdateInstall::untrusted;
    }
    // Checked before the download, so nothing is fetched that could not be verified afterwards.
    const QByteArray key = AppConfig::instance().updatePublicKey().toLatin1();
    if (key.isEmpty()) {
        qWarning().noquote() << "Update not installed: no key to check installers is configured";
        co_return UpdateInstall::failed;
    }
    // A folder of its own that only this user may read or write.
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vazurir-update-XXXXXX")));
    if (!folder->isValid()) {
        qWarning().noquote() << "Update failed: no private folder for the download";
        co_return UpdateInstall::failed;
    }
    // The installer runs from this folder after the coroutine has ended, so the folder must not
    // vanish with its object. In return, each failure below has to remove it.
    folder->setAutoRemove(false);
    const QString path = folder->filePath(installerName);
    // A copy, so that prompts replaced during the download do not change it midway: start,
    // progress and end go to the same set.
    const Prompts prompts = updateState().prompts;
    if (prompts.downloadStarted) {
        prompts.downloadStarted();
    }
    QByteArray signature;
    std::optional<UpdateInstall> failure;
    bool installerFetched = false;
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw AppError(QStringLiteral("the installer cannot be written"));
        }
        const std::function<void(qint64, qint64)> onProgress = [progress = prompts.progress](qint64 received,
                                                                                             qint64 total) {
            // The total is not positive while the size is unknown, and then no progress is told.
            // Otherwise 25 of 100 bytes gives 0.25.
            if (progress && total > 0) {
                progress(static_cast<double>(received) / static_cast<double>(total));
            }
        };
        co_await fetchChecked(address, &file, updateState().sizeLimit, onProgress);
        // Closing writes out what is still buffered, so verifySignature later reads the complete
        // file.
        file.close();
        installerFetched = true;
        QBuffer signatureBuffer(&signature);
        signatureBuffer.open(QIODevice::WriteOnly);
        // The suffix goes onto the address as given, not onto the end of a redirect: ".../a.exe"
        // leads to ".../a.exe.sig". fetchChecked puts it through the same host check.
        const QUrl signatureUrl(url + QStringLiteral(".sig"));
        const std::function<void(qint64, qint64)> noProgress;
        co_await fetchChecked(signatureUrl, &signatureBuffer, signatureSizeLimit, noProgress);
    } catch (const UntrustedAddress& error) {
        qWarning().noquote() << "Update failed: " + error.message();
        // The failure is only recorded here; leaving at once would skip the downloadEnded prompt
        // below.
        failure = UpdateInstall::untrusted;
    } catch (const ServerRefusal& error) {
        qWarning().noquote() << "Update failed: " + error.message();
        // An installer the server has no signature for cannot be checked.
        failure =
            installerFetched && error.refusesTheRequest() ? UpdateInstall::untrusted : UpdateInstall::failed;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Update failed: " + AppError::messageOf(error);
        failure = UpdateInstall::failed;
    }
    // Stands after the handlers so that success and the failures caught above both end what
    // downloadStarted began.
    if (prompts.downloadEnded) {
        prompts.downloadEnded();
    }
    if (failure) {
        removeDownload(folder.get());
        co_return *failure;
    }
    qInfo().noquote() << "Download completed";
    // Must stay between the download and the start: this is what ties the file to the configured
    // key, whichever host delivered it.
    if (!verifySignature(path, signature, key)) {
        qWarning().noquote() << "Update failed: the installer's signature does not verify; it was deleted";
        removeDownload(folder.get());
        co_return UpdateInstall::untrusted;
    }
    qInfo().noquote() << "File exists, starting installer...";
    qInfo().noquote() << "Launching installer...";
    // A start function set through setInstallerStart replaces the built-in one completely,
    // including its delayed quit of the program.
    const InstallerStart start = updateState().installerStart ? updateState().installerStart : startInstaller;
    if (!start(path)) {
        qWarning().noquote() << "Update failed: the installer did not start";
        removeDownload(folder.get());
        co_return UpdateInstall::failed;
    }
    co_return UpdateInstall::started;
}

// Answers true only when an installer was started. A missing setup, no newer version, a refusal by
// the user and errors all give false, and errors are only logged.
QCoro::Task<bool> UpdateService::checkForUpdate() {
    UpdateState& state = updateState();
    if (!isSetUp()) {
        qInfo().noquote() << "Updates are not set up on this computer (no update/public_key)";
        co_return false;
    }
    try {
        const std::optional<UpdateRelease> release = co_await fetchLatest();
        if (!release) {
            co_return false;
        }
        const QString current = currentVersion();
        qInfo().noquote() << "Current Version: " + current;
        qInfo().noquote() << "Server Version: " + release->version;
        if (!isUpdateAvailable(current, release->version) || state.dialogShown || !state.prompts.offer) {
            co_return false;
        }
        // Set before the prompt is awaited, so another automatic check that finishes meanwhile
        // finds it and stays quiet. It is left set once an installer has started, as the program
        // is about to close.
        state.dialogShown = true;
        UpdateOffer offer{release->version, release->forced, false};
        for (;;) {
            // The function is copied because setPrompts may replace the stored one while its
            // coroutine is still waiting for an answer.
            const auto ask = state.prompts.offer;
            const bool accepted = co_await ask(offer);
            if (!accepted) {
                state.dialogShown = false;
                co_return false;
            }
            const UpdateInstall installed = co_await downloadAndInstall(release->downloadUrl);
            if (installed == UpdateInstall::started) {
                co_return true;
            }
            if (state.prompts.failed) {
                state.prompts.failed(QString::fromLatin1(messageOf(installed)));
            }
            // An optional update ends after one failed attempt, and clearing the flag lets a later
            // check offer it again. A forced one goes round the loop until it starts or the prompt
            // returns false.
            if (!release->forced) {
                state.dialogShown = false;
                co_return false;
            }
            // A forced update is offered again, now with a way on: one that cannot install must
            // not keep the shop out of its till.
            offer.afterFailure = true;
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Update check failed: " + AppError::messageOf(error);
    }
    co_return false;
}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdateManual(QWidget* context) {
    UpdateState& state = updateState();
    // Comes before the setup check, so a replacement works even where no key is configured.
    if (state.manualCheck) {
        const ManualCheck check = state.manualCheck;
        co_return co_await check(context);
    }
    // The settings page asks; the offer stands over the program's window whether or not that page is
    // still shown, and the page reports the result only while it is.
    Q_UNUSED(context);
    if (!isSetUp()) {
        co_return UpdateCheckResult::notSetUp;
    }
    try {
        const std::optional<UpdateRelease> release = co_await fetchLatest();
        // The automatic check passes over this silently; here somebody is waiting for a result, so
        // it counts as a failure.
        if (!release) {
            co_return UpdateCheckResult::failed;
        }
        if (!isUpdateAvailable(currentVersion(), release->version)) {
            co_return UpdateCheckResult::upToDate;
        }
        if (!state.prompts.offer) {
            co_return UpdateCheckResult::failed;
        }
        // Keeps the automatic check from opening its own offer while this one is shown.
        state.dialogShown = true;
        const auto ask = state.prompts.offer;
        // Named before it is awaited: g++ 12 destroys an aggregate made inside a co_await's statement
        // once too often.
        const UpdateOffer offer{release->version, release->forced, false};
        const bool accepted = co_await ask(offer);
        if (accepted) {
            const UpdateInstall installed = co_await downloadAndInstall(release->downloadUrl);
            // A failed installation is told through the prompt only. It is not offered again, even
            // when the release is forced.
            if (installed != UpdateInstall::started && state.prompts.failed) {
                state.prompts.failed(QString::fromLatin1(messageOf(installed)));
            }
        }
        state.dialogShown = false;
        // Says that a newer version exists, not what became of it: the result is the same whether
        // the offer was declined, the installation failed or the installer started.
        co_return UpdateCheckResult::updateAvailable;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Manual update check failed: " + AppError::messageOf(error);
    }
    // Reached after an error; without it an offer that raised would block later automatic offers.
    state.dialogShown = false;
    co_return UpdateCheckResult::failed;
}
