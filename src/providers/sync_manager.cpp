/*
 * Sends waiting local changes in one run: the registered push steps first, in order, then the
 * queued deletions, then a fresh count of what is still unsent. The run flag keeps a second run
 * out while one is suspended, and the time of the last run spaces out automatic ones. The manager
 * can be destroyed during an await, so the code tests a QPointer to itself before it uses a member
 * again. Steps and senders have to be registered before a run that should use them.
 */
#include "providers/sync_manager.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "services/database/database_service.h"
#include "services/local_pending_delete_service.h"

#include <QDebug>
#include <QPointer>

SyncManager::SyncManager(QObject* parent)
    : QObject(parent) {}

void SyncManager::addPushStep(const QString& family, PushStep step) {
    _steps.append({family, std::move(step)});
}

void SyncManager::addDeletionSender(const QString& entity, DeletionSender sender) {
    _deletionSenders.insert(entity, std::move(sender));
}

QCoro::Task<void> SyncManager::flush(bool automatic) {
    if (_running) {
        co_return;
    }
    const QDateTime started = QDateTime::currentDateTime();
    // _lastRun is taken near the end of a run. If that was 12:00:00, an automatic run at 12:00:59
    // is skipped (59 < 60) and one at 12:01:00 goes ahead; a run that is not automatic ignores the
    // gap.
    if (automatic && _lastRun && _lastRun->secsTo(started) < automaticGapSeconds) {
        co_return;
    }
    // Set before the first co_await, so a call made while this one is suspended returns at the
    // first test.
    _running = true;
    emit changed();
    QPointer<SyncManager> self(this);
    const bool online = NetworkHelper::isConnected();
    // Kept out of a conditional expression: the compiler mishandles co_await there.
    std::optional<QString> token;
    if (online) {
        token = co_await TokenStore::getToken();
    }
    if (!self) {
        co_return;
    }
    if (online && token) {
        for (const auto& [family, step] : _steps) {
            co_await step();
            if (!self) {
                co_return;
            }
        }
        co_await sendQueuedDeletions(*token);
        if (!self) {
            co_return;
        }
        // Reached only with a connection and a token: an offline attempt does not start the
        // automatic gap, so the next one may run at once.
        _lastRun = QDateTime::currentDateTime();
    }
    refreshPendingCount();
    if (online && token && _pendingCount > 0) {
        qInfo().noquote() << QStringLiteral("⚠️ Sync: %1 change(s) still wait").arg(_pendingCount);
    }
    _running = false;
    emit changed();
}

QCoro::Task<void> SyncManager::sendQueuedDeletions(QString token) {
    QPointer<SyncManager> self(this);
    QList<PendingDelete> queued;
    try {
        queued = LocalPendingDeleteService::instance().getAll();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ DELETE SYNC ERROR: " + LogRedaction::failureForLog(error);
        co_return;
    }
    for (const PendingDelete& entry : queued) {
        const auto sender = _deletionSenders.constFind(entry.entity);
        if (sender == _deletionSenders.cend()) {
            continue;
        }
        try {
            const bool deleted = co_await sender.value()(entry.serverId, token);
            if (!self) {
                co_return;
            }
            if (deleted) {
                LocalPendingDeleteService::instance().remove(entry.id);
                qInfo().noquote() << QStringLiteral("✅ Sync: %1 %2 deleted on the server").arg(entry.entity).arg(entry.serverId);
            } else {
                qWarning().noquote() << QStringLiteral("⚠️ Sync: the server refused to delete %1 %2; it stays queued")
                                            .arg(entry.entity)
                                            .arg(entry.serverId);
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ DELETE SYNC ERROR: " + LogRedaction::failureForLog(error);
            // Without an answer the remaining requests would likely fail too, so the loop stops
            // and they stay queued; another failure costs this entry alone.
            if (dynamic_cast<const TransportError*>(&error) != nullptr ||
                dynamic_cast<const TimeoutError*>(&error) != nullptr) {
                co_return;
            }
        }
    }
}

void SyncManager::refreshPendingCount() {
    try {
        _pendingCount = DatabaseService::instance().pendingSyncCount();
    } catch (const std::exception& error) {
        // A count that failed says nothing about what is sent: the last one known stays shown.
        qWarning().noquote() << "⚠️ Sync: cannot count the unsent changes: " + AppError::messageOf(error);
    }
    emit changed();
}
