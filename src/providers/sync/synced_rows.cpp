/*
 * Supplies a push with its token, sorts failures that stop the whole push from those of one row,
 * and runs a push so that its failure ends in the log.
 */
#include "providers/sync/synced_rows.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"

#include <QDebug>
#include <QPointer>

QCoro::Task<std::optional<QString>> SyncedRows::tokenWhenOnline() {
    return NetworkHelper::syncToken();
}

QCoro::Task<std::optional<QString>> SyncedRows::storedToken() {
    std::optional<QString> token = co_await TokenStore::getToken();
    // An empty stored token counts as none.
    if (token && token->isEmpty()) {
        token.reset();
    }
    co_return token;
}

bool SyncedRows::endsThePush(const std::exception& error) {
    return dynamic_cast<const TransportError*>(&error) != nullptr ||
           dynamic_cast<const TimeoutError*>(&error) != nullptr;
}

QCoro::Task<bool> SyncedRows::runPush(QObject* holder, SerialRun* push, SerialRun::Round round,
                                      QString failureLabel) {
    // The holder may be destroyed while the push is awaited; a caller that gets false must not
    // touch its own members again.
    QPointer<QObject> self(holder);
    try {
        co_await push->run(round);
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLabel + LogRedaction::failureForLog(error);
    }
    co_return !self.isNull();
}
