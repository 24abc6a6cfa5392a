#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

// The outcome of an update check the user asked for: a newer version was offered (whatever the user
// chose), the program is the latest, the check failed, or this computer has no key to check an
// installer with (nothing is offered then).
enum class UpdateCheckResult { updateAvailable, upToDate, failed, notSetUp };

// How an update is offered: the version offered, and whether it is forced. A forced one cannot be
// declined, until an attempt to install it has failed: then the offer warns and lets the owner go on
// with this version.
struct UpdateOffer {
    QString version;
    bool forced = false;
    bool afterFailure = false;
};

// How an attempt to install ended: the installer started, it failed on the way (the network, the
// disk, its size), or it was refused because its download could not be trusted (an address off the
// trusted hosts, a signature missing or not verifying).
enum class UpdateInstall { started, failed, untrusted };

// The latest release as the account server names it.
struct UpdateRelease {
    QString version;
    QString downloadUrl;
    bool forced = false;
};

// Keeps the installed program current: asks the account server for the latest release, offers a
// newer one, downloads its installer from a trusted host into a private folder, checks its detached
// signature and starts it, then ends the program.
//
// What reaches the program from outside is checked before it is used: the address must be https on
// a host of the configured list ("update/trusted_hosts"; plain http only on this computer), every
// redirect is checked again, the download has a size limit, and the installer starts only when its
// Ed25519 signature (base64 in "<download address>.sig") verifies against "update/public_key". An
// installer that fails any check is deleted and never started; without a key nothing is offered.
class UpdateService {
public:
    // What the user sees. Screens fill it in at start; without it nothing is offered. Setting them
    // forgets an earlier offer.
    struct Prompts {
        // The offer; true for "Update Now", false for "Later" or, after a failure, going on.
        std::function<QCoro::Task<bool>(UpdateOffer offer)> offer;
        // The download window: opened, moved on (0 to 1), closed.
        std::function<void()> downloadStarted;
        std::function<void(double)> progress;
        std::function<void()> downloadEnded;
        // An attempt that did not start the installer: failedMessage, or untrustedMessage when the
        // download could not be trusted (English; the screens translate it).
        std::function<void(const QString& message)> failed;
    };
    static void setPrompts(Prompts prompts);

    // Starts the verified installer (made executable for its owner): QProcess::startDetached(path, {})
    // and the program's end after ten seconds, unless a test puts another in place (an empty one
    // brings it back).
    using InstallerStart = std::function<bool(const QString& path)>;
    static void setInstallerStart(InstallerStart start);

    // The start-up check: true only when the user chose "Update Now" and the installer started (the
    // program then ends). A forced update that fails is offered again with a warning and a way on;
    // an optional one that fails answers false and start-up goes on. Offers at most once per run
    // unless declined, and nothing without a key. Never raises.
    static QCoro::Task<bool> checkForUpdate();
    // The check of the settings page's update section (context: the page asking; a page that is gone
    // gets failed). Always asks the server and offers a newer version; notSetUp without a key. Never
    // raises.
    static QCoro::Task<UpdateCheckResult> checkForUpdateManual(QWidget* context);
    // Puts another check in place of checkForUpdateManual's own (tests); an empty one brings it back.
    using ManualCheck = std::function<QCoro::Task<UpdateCheckResult>(QWidget* context)>;
    static void setManualCheck(ManualCheck check);

    // "GET /updates/latest": nothing when the server answers anything but 200 with "success" true;
    // raises when the answer cannot be read.
    static QCoro::Task<std::optional<UpdateRelease>> fetchLatest();
    // Dotted whole numbers compared part by part; a part that is not a number answers false.
    static bool isUpdateAvailable(const QString& current, const QString& latest);
    // https on a trusted host exactly (no user name or password in it), or http on this computer.
    static bool isTrustedDownloadUrl(const QUrl& url);
    // Downloads, checks and starts the installer. Failures are logged and the file deleted.
    static QCoro::Task<UpdateInstall> downloadAndInstall(QString url);
    // Whether the file's detached Ed25519ph signature (base64) verifies with the key (base64); the
    // file is read in pieces.
    static bool verifySignature(const QString& path, const QByteArray& signatureBase64,
                                const QByteArray& publicKeyBase64);

    static QString currentVersion();
    // A key to check installers with is configured: only then is an update offered.
    static bool isSetUp();
    static constexpr qint64 defaultSizeLimit = 512LL * 1024 * 1024;
    static void setSizeLimit(qint64 bytes);
    static constexpr const char* failedMessage = "Update failed. Please try again later.";
    static constexpr const char* untrustedMessage =
        "Update not installed: the download could not be trusted.";
    // The text a failed attempt is reported with.
    static const char* messageOf(UpdateInstall failure);
};
