/*
 * Runs the checks of a cloud restore, connection first and then stored token, and reports the
 * outcome as an error text; it also passes on the business data test and the update look.
 */
#include "providers/sync_provider.h"

#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "services/database/database_service.h"
#include "services/update_service.h"

#include <QDebug>
#include <QPointer>

SyncProvider::SyncProvider(QObject* parent)
    : QObject(parent) {}

QCoro::Task<bool> SyncProvider::restoreFromCloud() {
    if (_isSyncing) {
        co_return false;
    }
    _isSyncing = true;
    _errorText.reset();
    emit changed();
    if (!NetworkHelper::isConnected()) {
        fail(QString::fromUtf8(noConnectionMessage));
        co_return false;
    }
    QPointer<SyncProvider> self(this);
    const std::optional<QString> token = co_await TokenStore::getToken();
    if (!self) {
        co_return false;
    }
    if (!token) {
        fail(QString::fromUtf8(sessionExpiredMessage));
        co_return false;
    }
    fail(QString::fromUtf8(unavailableMessage));
    co_return false;
}

bool SyncProvider::holdsNoBusinessData() const {
    try {
        return DatabaseService::instance().isEmptyOfBusinessData();
    } catch (const std::exception&) {
        // An unreadable database counts as holding data, so no restore is offered over rows that
        // may be there.
        return false;
    }
}

QCoro::Task<bool> SyncProvider::checkForUpdate() {
    co_return co_await UpdateService::checkForUpdate();
}

// Clears _isSyncing as well; an exit that skipped it would make later restores return false at
// once.
void SyncProvider::fail(const QString& message) {
    qInfo().noquote() << "❌ Restore failed: " + message;
    _errorText = message;
    _isSyncing = false;
    _statusText.clear();
    emit changed();
}
