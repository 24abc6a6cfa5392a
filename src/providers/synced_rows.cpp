/*
 * Carries the shared steps of the synchronised lists: fetching the token, pushing one at a time,
 * sending a row, deleting it, and loading a list with a pull first when its table is empty. The
 * callers hand in functions for what differs by family, while the order of steps and the handling
 * of failures stay here. Both row deletions go through deleteKnownRow, which hands the work to
 * PendingDeleteRule. A holder may be destroyed during an await, so it is watched with a QPointer.
 */
#include "providers/synced_rows.h"

#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"
#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"

#include <QDebug>
#include <QJsonValue>
#include <QPointer>
#include <cmath>
#include <exception>

QCoro::Task<std::optional<QString>> SyncedRows::tokenWhenOnline() {
    return NetworkHelper::syncToken();
}

QCoro::Task<std::optional<QString>> SyncedRows::storedToken() {
    std::optional<QString> token = co_await TokenStore::getToken();
    if (token && token->isEmpty()) {
        token.reset();
    }
    co_return token;
}

bool SyncedRows::endsThePush(const std::exception& error) {
    return dynamic_cast<const TransportError*>(&error) != nullptr ||
           dynamic_cast<const TimeoutError*>(&error) != nullptr;
}

qint64 SyncedRows::createdServerId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull()) {
        throw AppError(QStringLiteral("the server answered no id"));
    }
    // JSON numbers are tested as doubles: 12 and 12.0 pass, while 12.5 and the string "12" raise.
    if (!id.isDouble() || id.toDouble() != std::trunc(id.toDouble())) {
        throw AppError(QStringLiteral("the server answered an id that is not a whole number"));
    }
    return id.toInteger();
}

QSet<qint64> SyncedRows::queuedDeletions(const QString& entity) {
    QSet<qint64> deleted;
    for (const PendingDelete& queued : LocalPendingDeleteService::instance().getAll()) {
        if (queued.entity == entity) {
            deleted.insert(queued.serverId);
        }
    }
    return deleted;
}

QCoro::Task<SyncReport> SyncedRows::pushOnce(QObject* holder, PushGate& gate,
                                             std::function<QCoro::Task<SyncReport>()> push) {
    if (gate.isRunning()) {
        const SyncReport joined = co_await PushGate::Join(gate);
        co_return joined;
    }
    QPointer<QObject> self(holder);
    gate.start();
    SyncReport report;
    std::exception_ptr failure;
    try {
        report = co_await push();
    } catch (...) {
        // The exception is held back so that the gate is finished first; otherwise it would stay
        // marked as running after the push had ended. The gate then gets the default report, and
        // the exception goes to the caller that started the push.
        failure = std::current_exception();
    }
    // The gate is held by reference, so it is left alone once the holder is gone.
    if (self) {
        gate.finish(report);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return report;
}

// Turns failures into text: the answer is the message of the failure, or nothing when none was
// raised, which includes a holder that went away. Whether the server deletion was queued is
// dropped here, as both ways count as success.
QCoro::Task<std::optional<QString>>
SyncedRows::deleteRow(QObject* holder, QString entity, std::function<std::optional<qint64>()> readServerId,
                      std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
                      std::function<void()> deleteLocally) {
    std::optional<qint64> serverId;
    try {
        serverId = readServerId();
    } catch (const std::exception& error) {
        co_return AppError::messageOf(error);
    }
    try {
        std::optional<bool> queued;
        queued = co_await deleteKnownRow(holder, entity, serverId, TokenSource::whenOnline, deleteOnServer,
                                         deleteLocally);
    } catch (const std::exception& error) {
        co_return AppError::messageOf(error);
    }
    co_return std::nullopt;
}

// Answers true when the server deletion was queued, false when it was not, and nothing when the
// holder went away while the token was fetched, in which case neither copy has been touched. A row
// without a server id needs no token.
QCoro::Task<std::optional<bool>>
SyncedRows::deleteKnownRow(QObject* holder, QString entity, std::optional<qint64> serverId, TokenSource tokenSource,
                           std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
                           std::function<void()> deleteLocally) {
    QPointer<QObject> self(holder);
    std::optional<QString> token;
    if (serverId) {
        if (tokenSource == TokenSource::whenOnline) {
            token = co_await tokenWhenOnline();
        } else {
            token = co_await storedToken();
        }
        if (!self) {
            co_return std::nullopt;
        }
    }
    // The 0 is a filler for the lambda; the rule below gets the optional itself and can still see
    // that the row has no server id.
    const qint64 knownServerId = serverId.value_or(0);
    PendingDeleteRule::ServerDelete serverDelete = [deleteOnServer, knownServerId](QString bearer) {
        return deleteOnServer(knownServerId, bearer);
    };
    bool queued = false;
    queued = co_await PendingDeleteRule::deleteRow(entity, serverId, token, serverDelete, deleteLocally);
    co_return queued;
}

QCoro::Task<bool> SyncedRows::deleteListedRow(QObject* holder, ListedDeletion deletion) {
    QPointer<QObject> self(holder);
    // Stays valid across the await because deletion is a by-value parameter kept in the coroutine
    // frame.
    const ListedRow& row = deletion.row;
    std::optional<bool> queued;
    try {
        queued = co_await deleteKnownRow(holder, row.entity, row.serverId, TokenSource::stored,
                                         deletion.deleteOnServer, deletion.deleteLocally);
    } catch (const std::exception& error) {
        if (self) {
            deletion.fail(error);
        }
        co_return false;
    }
    if (!queued) {
        co_return false;
    }
    if (self) {
        qInfo().noquote() << QStringLiteral("✅ %1 %2 deleted (server id %3, server deletion %4)")
                                 .arg(row.noun, QString::number(row.id),
                                      row.serverId ? QString::number(*row.serverId) : QStringLiteral("none"),
                                      *queued ? QStringLiteral("queued") : QStringLiteral("not needed or done"));
    }
    // True even if the holder went during the deletion: the deletion went through, and just the
    // log line is left out.
    co_return true;
}

// A row without a server id is created, one with an id is updated. A request that got no answer is
// rethrown to stop the push; another failure is logged and leaves the row unsent.
QCoro::Task<SyncedRows::SendOutcome> SyncedRows::sendRow(QObject* holder, RowSend send) {
    QPointer<QObject> self(holder);
    const ListedRow& row = send.row;
    try {
        if (!row.serverId) {
            QJsonObject answer;
            answer = co_await send.create();
            if (!self) {
                co_return SendOutcome::holderGone;
            }
            const std::optional<qint64> serverId = PulledRows::answeredId(answer);
            if (!serverId) {
                qWarning().noquote()
                    << QStringLiteral("⚠️ %1 %2 not given an id by the server: stays unsynced").arg(row.noun).arg(row.id);
                co_return SendOutcome::unsent;
            }
            // The row may have been deleted here during the request. If row 7 was answered with
            // server id 41 and is no longer stored, 41 is queued for deletion and the row is not
            // marked; without this the server would keep a copy that no local row points to.
            if (!send.stillStored()) {
                // Deleted here while it was on its way: the server's copy goes too.
                LocalPendingDeleteService::instance().add(row.entity, *serverId);
                qInfo().noquote()
                    << QStringLiteral("⚠️ %1 %2 was deleted while sent: server id %3 queued for deletion")
                           .arg(row.noun)
                           .arg(row.id)
                           .arg(*serverId);
                co_return SendOutcome::unsent;
            }
            // False from markSent changes the logged isSynced to 0, not the outcome: the server
            // did take the row.
            const bool marked = send.markSent(serverId);
            qInfo().noquote() << QStringLiteral("✅ %1 %2 created on the server as %3 (isSynced %4)")
                                     .arg(row.noun)
                                     .arg(row.id)
                                     .arg(*serverId)
                                     .arg(marked ? 1 : 0);
            co_return SendOutcome::sent;
        }
        bool taken = false;
        taken = co_await send.update();
        if (!self) {
            co_return SendOutcome::holderGone;
        }
        if (!taken) {
            qWarning().noquote() << QStringLiteral("⚠️ %1 %2 (server %3) refused by the server: stays unsynced")
                                        .arg(row.noun)
                                        .arg(row.id)
                                        .arg(*row.serverId);
            co_return SendOutcome::unsent;
        }
        const bool marked = send.markSent(std::nullopt);
        qInfo().noquote()
            << QStringLiteral("✅ %1 %2 updated on the server (isSynced %3)").arg(row.noun).arg(row.id).arg(marked ? 1 : 0);
        co_return SendOutcome::sent;
    } catch (const std::exception& error) {
        if (endsThePush(error)) {
            throw;
        }
        qWarning().noquote() << send.failureLabel + LogRedaction::failureForLog(error);
    }
    co_return SendOutcome::unsent;
}

// A failed pull does not stop the read: the list is still read from what the table holds, though
// the outcome is failed.
QCoro::Task<SyncedRows::LoadOutcome> SyncedRows::loadList(QObject* holder, ListLoad load) {
    QPointer<QObject> self(holder);
    const auto failed = [&load](const std::exception& error) {
        load.setError(load.failurePrefix + AppError::messageOf(error));
        qWarning().noquote() << "❌ " + load.failurePrefix + LogRedaction::failureForLog(error);
    };
    bool loaded = false;
    try {
        if (load.tableEmpty()) {
            co_await load.pull->run(load.pullRound);
            if (!self) {
                co_return LoadOutcome::holderGone;
            }
        }
        loaded = true;
    } catch (const std::exception& error) {
        if (!self) {
            co_return LoadOutcome::holderGone;
        }
        failed(error);
    }
    try {
        load.readList();
    } catch (const std::exception& error) {
        loaded = false;
        failed(error);
    }
    co_return loaded ? LoadOutcome::loaded : LoadOutcome::failed;
}

// Nothing means there is no list to use (the table has rows, no token is stored, or the holder is
// gone), whereas an empty array means the server answered with no rows. Failures of tableEmpty and
// getList go to the caller.
QCoro::Task<std::optional<QJsonArray>>
SyncedRows::pulledList(QObject* holder, std::function<bool()> tableEmpty,
                       std::function<QCoro::Task<QJsonArray>(QString token)> getList) {
    QPointer<QObject> self(holder);
    if (!tableEmpty()) {
        co_return std::nullopt;
    }
    std::optional<QString> token;
    token = co_await storedToken();
    if (!self || !token) {
        co_return std::nullopt;
    }
    QJsonArray list;
    list = co_await getList(*token);
    if (!self) {
        co_return std::nullopt;
    }
    co_return list;
}

// Answers whether the holder is still there, not whether the push worked; a caller that gets false
// must leave its members alone.
QCoro::Task<bool> SyncedRows::runPush(QObject* holder, SerialRun* push, SerialRun::Round round,
                                      QString failureLabel) {
    QPointer<QObject> self(holder);
    try {
        co_await push->run(round);
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLabel + LogRedaction::failureForLog(error);
    }
    co_return !self.isNull();
}
