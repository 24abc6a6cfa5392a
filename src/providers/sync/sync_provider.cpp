#include "providers/sync/sync_provider.h"

#include "core/shell/app_error.h"
#include "core/network/api_request.h"
#include "core/network/network_helper.h"
#include "core/network/request_failure.h"
#include "core/security/token_store.h"
#include "core/values/server_id.h"
#include "providers/sync/backup_families.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "services/backup_file.h"
#include "services/backup_rebuild.h"
#include "services/backup_stream.h"
#include "services/database/database_service.h"
#include "services/database/family_tables.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_sync_service.h"
#include "services/update_service.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace {
QString withoutExceptionWord(QString text) {
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0) {
        text.remove(at, 11);
    }
    return text;
}

// "products 1, orders 2": the log names tables and counts, never what the rows hold (a title, an
// account).
QString rowsPerTable(const BackupRebuild::RowIds& rows) {
    QStringList parts;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        parts << it.key() + QLatin1Char(' ') + QString::number(it.value().size());
    }
    return parts.join(QStringLiteral(", "));
}

// How often the window is told how far the rebuild is.
constexpr int shareLookMs = 200;
// How often a restore looks whether the changes that began on the server before it have ended.
constexpr std::chrono::milliseconds changeLook{20};

// Removes the received backup when the restore that uses it ends, however it ends.
struct BackupRemoval {
    QString path;
    ~BackupRemoval() { BackupFile::remove(path); }
};
} // namespace

SyncProvider::SyncProvider(SyncManager* manager, UserProvider* users, QObject* parent)
    : QObject(parent)
    , _manager(manager)
    , _users(users) {
    // A backup left behind by a run that ended before its restore did.
    BackupFile::removeLeftovers();
}

QString SyncProvider::skippedSummary() const {
    QStringList parts;
    for (auto it = _lastSkipped.constBegin(); it != _lastSkipped.constEnd(); ++it) {
        parts << it.key() + QLatin1Char(' ') + QString::number(it.value());
    }
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> SyncProvider::refusalWhileRestoring() {
    return RestoreGate::refusal();
}

int SyncProvider::lastSkippedTotal() const {
    int total = 0;
    for (const int count : _lastSkipped) {
        total += count;
    }
    return total;
}

int SyncProvider::lastTotalRows() const {
    int total = 0;
    for (const int count : _lastCounts) {
        total += count;
    }
    return total;
}

void SyncProvider::setProgress(const char* text) {
    _progress = QString::fromUtf8(text);
    _share = -1;
    emit changed();
}

void SyncProvider::setShare(double share) {
    // Told as each part of a download is taken: the window hears of it when the whole percent it shows
    // moves.
    const bool shownMoves = (share < 0) != (_share < 0) || std::lround(share * 100) != std::lround(_share * 100);
    _share = share;
    if (shownMoves) {
        emit changed();
    }
}

QCoro::Task<bool> SyncProvider::restoreFromCloud(PreflightPush preflight, LossQuestion askToLoseRefused) {
    if (_isRestoring) {
        co_return false;
    }
    _isRestoring = true;
    // From now until the restore ends no change begins with a server call (a deletion the server would
    // take while the rebuilt tables bring the row back).
    const RestoreGate::Restore gateClosed;
    // Pushes go on until the changes still waiting are counted: this device's own go first.
    std::optional<RestoreGate::PushesGoOn> pushesGoOn{std::in_place};
    // A backup kept for this restore goes when it ends, whether it is used or not.
    const std::optional<KeptBackup> kept = std::exchange(_kept, std::nullopt);
    const BackupRemoval keptRemoval{kept ? kept->path : QString()};
    _errorText.reset();
    _declined = false;
    _lastCounts.clear();
    _lastSkipped.clear();
    _lastSkippedRows.clear();
    setProgress("Checking connection…");
    QPointer<SyncProvider> self(this);
    if (!NetworkHelper::isConnected()) {
        fail(QString::fromUtf8(noConnectionMessage));
        co_return false;
    }
    const std::optional<QString> token = co_await TokenStore::getToken();
    if (!self) {
        co_return false;
    }
    if (!token || token->isEmpty()) {
        fail(QString::fromUtf8(sessionExpiredMessage));
        co_return false;
    }
    // A change whose server call began before the restore did ends first, its local write with it, so
    // that the preflight push may send what it queued and the count below sees it.
    while (RestoreGate::changesUnderway()) {
        co_await QCoro::sleepFor(changeLook);
        if (!self) {
            co_return false;
        }
    }
    // A push that runs ends first; the preflight push may then run.
    if (_manager) {
        co_await _manager->waitForRun();
        if (!self) {
            co_return false;
        }
    }
    if (preflight) {
        setProgress("Backing up this device first…");
        try {
            co_await preflight();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Pre-restore push failed (continuing): " + AppError::messageOf(error);
        }
        if (!self) {
            co_return false;
        }
    }
    // From here on no push runs until the restore ends.
    if (_manager) {
        co_await _manager->waitForRun();
        if (!self) {
            co_return false;
        }
        _manager->setHeld(true);
    }
    const auto release = [this] {
        if (_manager) {
            _manager->setHeld(false);
        }
    };
    pushesGoOn.reset();
    BackupRebuild::Waiting waiting;
    // Whatever is written here from now on (a sale rung up during the download) makes the rebuild
    // refuse, since the backup would not hold it.
    BackupRebuild::WriteMark unwritten;
    try {
        SyncManager::prepareStores();
        waiting = BackupRebuild::waitingWork(DatabaseService::db());
        unwritten = BackupRebuild::markWrites();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Restore: the waiting changes cannot be counted: " +
                                    AppError::messageOf(error);
        release();
        fail(QString::fromUtf8(uncountedMessage));
        co_return false;
    }
    // Changes that could still be sent keep the restore out; creates the server refused go only when
    // the user lets them.
    BackupRebuild::RowIds givenUp;
    if (!waiting.isEmpty()) {
        if (!waiting.onlyRefused() || !askToLoseRefused) {
            release();
            fail(waiting.message());
            co_return false;
        }
        const bool letGo = co_await askToLoseRefused(waiting.refusedNames);
        if (!self) {
            co_return false;
        }
        if (!letGo) {
            release();
            _declined = true;
            fail(QString::fromUtf8(keptRefusedMessage));
            co_return false;
        }
        qWarning().noquote() << "Restore: the changes the server refused are given up: " +
                                    rowsPerTable(waiting.refused);
        givenUp = waiting.refused;
    }
    if (!_users || !_users->currentUser()) {
        release();
        fail(QString::fromUtf8(sessionExpiredMessage));
        co_return false;
    }
    QString path;
    try {
        path = co_await receivedBackup(*token, unwritten, kept);
    } catch (const std::exception& error) {
        if (self) {
            release();
            QString message = withoutExceptionWord(AppError::messageOf(error));
            if (dynamic_cast<const AnswerTooLargeError*>(&error) != nullptr) {
                message += QLatin1Char(' ') + QString::fromUtf8(notRestoredMessage);
            } else if (dynamic_cast<const AnswerCutShortError*>(&error) != nullptr) {
                qWarning().noquote() << "Restore: " + message;
                message = QString::fromUtf8(cutShortMessage);
            }
            fail(message);
        }
        co_return false;
    }
    const BackupRemoval removal{path};
    if (!self) {
        co_return false;
    }
    setProgress("Restoring…");
    // The writer's thread tells how far it read; the window looks now and then.
    const auto share = std::make_shared<std::atomic<double>>(0.0);
    QTimer shareLook;
    shareLook.setInterval(shareLookMs);
    connect(&shareLook, &QTimer::timeout, this, [this, share] { setShare(share->load()); });
    shareLook.start();
    BackupRebuild::Result result;
    bool rebuilt = false;
    try {
        result = co_await BackupRebuild::runApart(rebuildSource(path, share), unwritten, givenUp);
        rebuilt = true;
    } catch (const std::exception& error) {
        if (self) {
            release();
            QString message = withoutExceptionWord(AppError::messageOf(error));
            fail(message);
        }
    }
    shareLook.stop();
    if (!self || !rebuilt) {
        co_return false;
    }
    _lastCounts = result.counts;
    _lastSkipped = result.skipped;
    _lastSkippedRows = std::move(result.skippedRows);
    release();
    if (!_lastSkipped.isEmpty()) {
        qWarning().noquote() << "Restore: rows not restored: " + skippedSummary();
    }
    // The signed-in user's row was rebuilt under the server's id: the session follows it.
    if (_users) {
        co_await _users->rebindSessionAfterRestore();
        if (!self) {
            co_return true;
        }
    }
    setProgress("Restore complete");
    qInfo().noquote() << QStringLiteral("Restore complete — %1 rows").arg(lastTotalRows());
    _isRestoring = false;
    emit changed();
    if (_manager) {
        _manager->refreshPendingCount();
    }
    co_return true;
}

QCoro::Task<QString> SyncProvider::receivedBackup(QString token, BackupRebuild::WriteMark since,
                                                  std::optional<KeptBackup> kept) {
    if (kept) {
        const bool fresh = kept->receivedAt.secsTo(QDateTime::currentDateTimeUtc()) < keptBackupSeconds &&
                           QFileInfo::exists(kept->path);
        // Written here since its download began, it may lack what was written: received again.
        const bool unwritten = kept->mark.connection == since.connection && kept->mark.changes == since.changes;
        if (fresh && unwritten) {
            co_return kept->path;
        }
        BackupFile::remove(kept->path);
    }
    setProgress("Downloading backup…");
    const QString path = BackupFile::prepare();
    QPointer<SyncProvider> self(this);
    // Made before the co_await, not in its expression: g++ 12 destroys a lambda made there twice, and
    // the weak pointer it holds twice with it.
    const ApiRequest::Progress toldShare = [self](qint64 received, qint64 total) {
        if (self && total > 0) {
            self->setShare(static_cast<double>(received) / static_cast<double>(total));
        }
    };
    try {
        co_await RemoteSyncService::fullSyncInto(token, path, toldShare);
    } catch (const std::exception&) {
        BackupFile::remove(path);
        throw;
    }
    co_return path;
}

BackupRebuild::Source SyncProvider::rebuildSource(const QString& path,
                                                  std::shared_ptr<std::atomic<double>> share) const {
    BackupRebuild::Source source;
    source.path = path;
    source.families = BackupFamilies::all();
    source.users = BackupFamilies::users();
    const std::optional<User> signedIn = _users ? _users->currentUser() : std::nullopt;
    const QString email = signedIn ? signedIn->email.toLower() : QString();
    const std::optional<qint64> serverId = signedIn ? signedIn->serverId : std::nullopt;
    source.isSignedIn = [email, serverId](const QJsonObject& account) {
        const std::optional<qint64> id = ServerId::read(account.value(QStringLiteral("id")));
        return (!email.isEmpty() && account.value(QStringLiteral("email")).toString().toLower() == email) ||
               (id && id == serverId);
    };
    // Not a backup of the signed-in shop: nothing of it stays. The session is bound to the signed-in
    // account's row afterwards, so a row that was skipped would lock it out.
    source.refusal = [](const BackupRebuild::Found& found) -> std::optional<QString> {
        if (!found.success || !found.dataIsObject) {
            return QString::fromUtf8(noBackupMessage);
        }
        if (found.signedInTaken != true) {
            return QString::fromUtf8(notYourShopMessage);
        }
        return std::nullopt;
    };
    source.progress = [share = std::move(share)](double value) { share->store(value); };
    return source;
}

SyncProvider::RowsFound SyncProvider::readsBusinessRows(const QString& path) {
    RowsFound found;
    try {
        found.holds = BackupStream::holdsRowsOf(path, FamilyTables::businessTables());
    } catch (const std::exception& error) {
        found.failure = AppError::messageOf(error);
    }
    return found;
}

void SyncProvider::setLooking(bool looking) {
    _looking = looking;
    _lookReceived = 0;
    _lookTotal = -1;
    emit changed();
}

void SyncProvider::setLookReceived(qint64 received, qint64 total) {
    // As setShare: heard of when the whole percent moves, or, with no size announced, each tenth of a
    // megabyte.
    const auto shown = [](qint64 bytes, qint64 of) { return of > 0 ? bytes * 100 / of : bytes / (1024 * 1024 / 10); };
    const bool shownMoves = total != _lookTotal || shown(received, total) != shown(_lookReceived, _lookTotal);
    _lookReceived = received;
    _lookTotal = total;
    if (shownMoves) {
        emit changed();
    }
}

void SyncProvider::forgetReceivedBackup() {
    if (_kept) {
        BackupFile::remove(_kept->path);
        _kept.reset();
    }
}

bool SyncProvider::holdsNoBusinessData() const {
    try {
        return DatabaseService::instance().isEmptyOfBusinessData();
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<bool> SyncProvider::backupHoldsBusinessRows() {
    forgetReceivedBackup();
    _lookError.reset();
    QPointer<SyncProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return false;
    }
    // From here until the answer, the window can say what it waits for.
    setLooking(true);
    // The push the sign-in started writes what the server answered: it ends before the mark, so that
    // the restore that follows can take this backup.
    if (_manager) {
        co_await _manager->waitForRun();
        if (!self) {
            co_return false;
        }
    }
    QString path;
    RowsFound found;
    BackupRebuild::WriteMark mark;
    try {
        mark = BackupRebuild::markWrites();
        path = BackupFile::prepare();
        // Made before the co_await, as in receivedBackup.
        const ApiRequest::Progress told = [self](qint64 received, qint64 total) {
            if (self) {
                self->setLookReceived(received, total);
            }
        };
        co_await RemoteSyncService::fullSyncInto(*token, path, told);
        // Read on a worker: the first business row may come after many others.
        QFuture<RowsFound> reading = QtConcurrent::run(&SyncProvider::readsBusinessRows, path);
        found = co_await reading;
    } catch (const AnswerCutShortError& error) {
        qWarning().noquote() << "The cloud backup could not be looked at: " + error.message();
        found.failure = RequestFailure::sentenceOf(error);
    } catch (const std::exception& error) {
        found.failure = withoutExceptionWord(AppError::messageOf(error));
    }
    if (!self) {
        BackupFile::remove(path);
        co_return false;
    }
    if (found.failure) {
        qWarning().noquote() << "The cloud backup could not be looked at: " + *found.failure;
        _lookError = found.failure;
    }
    setLooking(false);
    if (found.holds && !_isRestoring) {
        _kept = KeptBackup{path, mark, QDateTime::currentDateTimeUtc()};
        co_return true;
    }
    BackupFile::remove(path);
    co_return false;
}

QCoro::Task<bool> SyncProvider::checkForUpdate() {
    co_return co_await UpdateService::checkForUpdate();
}

void SyncProvider::fail(const QString& message) {
    qWarning().noquote() << "Restore error: " + message;
    _errorText = message;
    _share = -1;
    _isRestoring = false;
    emit changed();
}
