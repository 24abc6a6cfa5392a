#pragma once

#include "providers/push_gate.h"
#include "providers/sync_report.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The steps that the state holders of one synchronised table (purchases, suppliers) take alike when
// they send rows, take the server's list and delete rows.
namespace SyncedRows {

// The token when the machine is online and a user is signed in; nothing otherwise.
QCoro::Task<std::optional<QString>> tokenWhenOnline();

// The server id a create answered. An answer without an "id", or with one that is not a whole
// number, raises AppError: the row stays unsynced.
qint64 createdServerId(const QJsonObject& answer);

// The server ids of the rows of the entity whose deletion is queued here: a pull skips them.
QSet<qint64> queuedDeletions(const QString& entity);

// Runs the holder's push, or joins the one its gate shows running and answers that one's report.
// After the push the gate is touched only while the holder still exists. A failure of the push
// reaches the caller, after the joined callers were let go.
QCoro::Task<SyncReport> pushOnce(QObject* holder, PushGate& gate,
                                 std::function<QCoro::Task<SyncReport>()> push);

// Deletes a row through PendingDeleteRule: its server id is read first (readServerId; nothing for a
// row the server does not know or that is gone), the token is asked for only when there is one, and
// the server's copy goes at once when possible, else its deletion is queued; then the local row.
// Answers nothing when the row was deleted, or the failure's cause. A holder gone while the token was
// asked for ends it there, deleting nothing (answered as done).
QCoro::Task<std::optional<QString>>
deleteRow(QObject* holder, QString entity, std::function<std::optional<qint64>()> readServerId,
          std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
          std::function<void()> deleteLocally);

} // namespace SyncedRows
