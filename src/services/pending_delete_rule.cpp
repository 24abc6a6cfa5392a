/*
 * Deletes a row on the server when it can, queues that delete when it can't, then deletes the row
 * locally and withdraws the queue entry if the local step throws.
 */
#include "services/pending_delete_rule.h"

#include "core/shell/app_error.h"
#include "services/local_pending_delete_service.h"
#include "services/restore_gate.h"

#include <QDebug>

QCoro::Task<bool> PendingDeleteRule::deleteRow(QString entity, std::optional<qint64> serverId,
                                               std::optional<QString> token, ServerDelete deleteOnServer,
                                               LocalDelete deleteLocally) {
    // Refused while a restore runs, before the server hears of it; held until the row is gone here.
    const RestoreGate::Change change;
    bool doneOnServer = false;
    if (serverId.has_value() && token.has_value() && !token->isEmpty() && deleteOnServer) {
        try {
            co_await deleteOnServer(*token);
            doneOnServer = true;
        } catch (const std::exception& error) {
            // The failure goes no further: doneOnServer stays false, so the delete is queued
            // below.
            qWarning().noquote() << "Remote delete failed: " + AppError::messageOf(error);
        }
    }

    std::optional<qint64> queuedId;
    // A missing or empty token also leads here; a row without a server id has nothing to queue.
    if (serverId.has_value() && !doneOnServer) {
        queuedId = LocalPendingDeleteService::instance().add(entity, *serverId);
    }
    try {
        deleteLocally();
    } catch (...) {
        if (queuedId.has_value()) {
            LocalPendingDeleteService::instance().remove(*queuedId);
        }
        throw;
    }
    // True means the server's delete is still waiting in the queue.
    co_return queuedId.has_value();
}
