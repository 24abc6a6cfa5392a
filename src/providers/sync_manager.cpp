#include "providers/sync_manager.h"

#include "core/app_error.h"
#include "core/network_helper.h"
#include "core/token_store.h"
#include "services/database/database_service.h"

#include <QDebug>
#include <QPointer>

SyncManager::SyncManager(QObject* parent)
    : QObject(parent) {}

QCoro::Task<void> SyncManager::flush(bool automatic) {
    if (_running) {
        co_return;
    }
    const QDateTime started = QDateTime::currentDateTime();
    if (automatic && _lastRun && _lastRun->secsTo(started) < automaticGapSeconds) {
        co_return;
    }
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
    refreshPendingCount();
    if (online && token) {
        if (_pendingCount > 0) {
            qInfo().noquote() << QStringLiteral(
                                     "⚠️ Sync: %1 change(s) wait; sending them is not part of this "
                                     "version yet")
                                     .arg(_pendingCount);
        }
        _lastRun = QDateTime::currentDateTime();
    }
    _running = false;
    emit changed();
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
