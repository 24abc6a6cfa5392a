#include "providers/synced_rows.h"

#include "core/app_error.h"
#include "core/network_helper.h"
#include "core/token_store.h"
#include "services/local_pending_delete_service.h"
#include "services/pending_delete_rule.h"

#include <QJsonValue>
#include <QPointer>
#include <cmath>
#include <exception>

QCoro::Task<std::optional<QString>> SyncedRows::tokenWhenOnline() {
    std::optional<QString> token = co_await TokenStore::getToken();
    if (!token || token->isEmpty() || !NetworkHelper::isConnected()) {
        co_return std::nullopt;
    }
    co_return token;
}

qint64 SyncedRows::createdServerId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull()) {
        throw AppError(QStringLiteral("the server answered no id"));
    }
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
        failure = std::current_exception();
    }
    if (self) {
        gate.finish(report);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return report;
}

QCoro::Task<std::optional<QString>>
SyncedRows::deleteRow(QObject* holder, QString entity, std::function<std::optional<qint64>()> readServerId,
                      std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
                      std::function<void()> deleteLocally) {
    QPointer<QObject> self(holder);
    std::optional<qint64> serverId;
    try {
        serverId = readServerId();
    } catch (const std::exception& error) {
        co_return AppError::messageOf(error);
    }
    std::optional<QString> token;
    if (serverId) {
        token = co_await tokenWhenOnline();
        if (!self) {
            co_return std::nullopt;
        }
    }
    const qint64 knownServerId = serverId.value_or(0);
    try {
        co_await PendingDeleteRule::deleteRow(
            entity, serverId, token,
            [deleteOnServer, knownServerId](QString bearer) { return deleteOnServer(knownServerId, bearer); },
            deleteLocally);
    } catch (const std::exception& error) {
        co_return AppError::messageOf(error);
    }
    co_return std::nullopt;
}
