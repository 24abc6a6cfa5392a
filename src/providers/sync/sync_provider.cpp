#include "providers/sync/sync_provider.h"

#include "core/shell/app_error.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "core/values/server_id.h"
#include "providers/sync/backup_families.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/family_tables.h"
#include "services/server_side_services/remote_sync_service.h"
#include "services/update_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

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
} // namespace

SyncProvider::SyncProvider(SyncManager* manager, UserProvider* users, QObject* parent)
    : QObject(parent)
    , _manager(manager)
    , _users(users) {}

QString SyncProvider::skippedSummary() const {
    QStringList parts;
    for (auto it = _lastSkipped.constBegin(); it != _lastSkipped.constEnd(); ++it) {
        parts << it.key() + QLatin1Char(' ') + QString::number(it.value());
    }
    return parts.join(QStringLiteral(", "));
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
    emit changed();
}

QCoro::Task<bool> SyncProvider::restoreFromCloud(PreflightPush preflight, LossQuestion askToLoseRefused) {
    if (_isRestoring) {
        co_return false;
    }
    _isRestoring = true;
    _errorText.reset();
    _declined = false;
    _lastCounts.clear();
    _lastSkipped.clear();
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
    setProgress("Downloading backup…");
    QJsonObject backup;
    bool downloaded = false;
    try {
        backup = co_await RemoteSyncService::fullSync(*token);
        downloaded = true;
    } catch (const std::exception& error) {
        if (self) {
            release();
            QString message = withoutExceptionWord(AppError::messageOf(error));
            if (dynamic_cast<const AnswerTooLargeError*>(&error) != nullptr) {
                message += QLatin1Char(' ') + QString::fromUtf8(notRestoredMessage);
            }
            fail(message);
        }
        co_return false;
    }
    if (!self || !downloaded) {
        co_return false;
    }
    if (const std::optional<QString> refusal = refusalOf(backup)) {
        release();
        fail(*refusal);
        co_return false;
    }
    setProgress("Restoring…");
    try {
        const BackupRebuild::Result result = BackupRebuild::run(
            BackupFamilies::all(), BackupFamilies::users(), backup.value(QStringLiteral("data")).toObject(),
            backup.value(QStringLiteral("users")).toArray(), unwritten, givenUp);
        _lastCounts = result.counts;
        _lastSkipped = result.skipped;
    } catch (const std::exception& error) {
        release();
        fail(withoutExceptionWord(AppError::messageOf(error)));
        co_return false;
    }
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

bool SyncProvider::holdsNoBusinessData() const {
    try {
        return DatabaseService::instance().isEmptyOfBusinessData();
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<bool> SyncProvider::backupHoldsBusinessRows() {
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!token) {
        co_return false;
    }
    try {
        const QJsonObject backup = co_await RemoteSyncService::fullSync(*token);
        const QJsonObject data = backup.value(QStringLiteral("data")).toObject();
        for (const QString& table : FamilyTables::businessTables()) {
            if (!data.value(table).toArray().isEmpty()) {
                co_return true;
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "The cloud backup could not be looked at: " + AppError::messageOf(error);
    }
    co_return false;
}

QCoro::Task<bool> SyncProvider::checkForUpdate() {
    co_return co_await UpdateService::checkForUpdate();
}

std::optional<QString> SyncProvider::refusalOf(const QJsonObject& backup) const {
    if (backup.value(QStringLiteral("success")) != QJsonValue(true) ||
        !backup.value(QStringLiteral("data")).isObject()) {
        return QString::fromUtf8(noBackupMessage);
    }
    const std::optional<User> signedIn = _users ? _users->currentUser() : std::nullopt;
    if (!signedIn) {
        return QString::fromUtf8(sessionExpiredMessage);
    }
    const QString email = signedIn->email.toLower();
    for (const QJsonValue& user : backup.value(QStringLiteral("users")).toArray()) {
        const QJsonObject account = user.toObject();
        const std::optional<qint64> serverId = ServerId::read(account.value(QStringLiteral("id")));
        if ((!email.isEmpty() && account.value(QStringLiteral("email")).toString().toLower() == email) ||
            (serverId && serverId == signedIn->serverId)) {
            // The session is bound to that row afterwards: a row that would be skipped locks it out.
            std::optional<QString> unreadable;
            try {
                unreadable = BackupRebuild::refusalOf(BackupFamilies::users(), account);
            } catch (const std::exception& error) {
                unreadable = AppError::messageOf(error);
            }
            if (unreadable) {
                qWarning().noquote() << "Restore: the signed-in account's entry cannot be read: " + *unreadable;
                return QString::fromUtf8(notYourShopMessage);
            }
            return std::nullopt;
        }
    }
    return QString::fromUtf8(notYourShopMessage);
}

void SyncProvider::fail(const QString& message) {
    qWarning().noquote() << "Restore error: " + message;
    _errorText = message;
    _isRestoring = false;
    emit changed();
}
