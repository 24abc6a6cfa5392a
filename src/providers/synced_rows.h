#pragma once

#include "providers/pulled_rows.h"
#include "providers/serial_run.h"
#include "providers/sync_report.h"
#include "services/local_pending_delete_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// The steps that the state holders of synchronised tables (purchases, suppliers, digital accounts,
// SIMs, packages) take alike when they send rows, take the server's list and delete rows.
namespace SyncedRows {

// The token when the machine is online and a user is signed in; nothing otherwise.
QCoro::Task<std::optional<QString>> tokenWhenOnline();
// The stored token, without a network test (a send that fails leaves the row for the next push);
// nothing when none, or an empty one, is stored.
QCoro::Task<std::optional<QString>> storedToken();

// A failure that ends a push: a request that got no answer or ran out of time. Any other failure
// concerns one row only.
bool endsThePush(const std::exception& error);

// The server id a create answered. An answer without an "id", or with one that is not a whole
// number, raises AppError: the row stays unsynced.
qint64 createdServerId(const QJsonObject& answer);

// The server ids of the rows of the entity whose deletion is queued here: a pull skips them.
QSet<qint64> queuedDeletions(const QString& entity);

// Deletes a row through PendingDeleteRule: its server id is read first (readServerId; nothing for a
// row the server does not know or that is gone), the token is asked for only when there is one, and
// the server's copy goes at once when possible, else its deletion is queued; then the local row.
// Answers nothing when the row was deleted, or the failure's cause. A holder gone while the token was
// asked for ends it there, deleting nothing (answered as done).
QCoro::Task<std::optional<QString>>
deleteRow(QObject* holder, QString entity, std::function<std::optional<qint64>()> readServerId,
          std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
          std::function<void()> deleteLocally);

// Which token a deletion asks for when the row has a server id.
enum class TokenSource { whenOnline, stored };

// The steps of deleteRow once the row's server id is known: the failure raises; answers whether the
// server's deletion was queued, or nothing when the holder went while the token was asked for
// (nothing deleted).
QCoro::Task<std::optional<bool>>
deleteKnownRow(QObject* holder, QString entity, std::optional<qint64> serverId, TokenSource tokenSource,
               std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer,
               std::function<void()> deleteLocally);

// A row of a holder's list, as its deletion and its send name it. noun names the row in log lines
// ("Account", "SIM"); entity is its word in pending_deletes.
struct ListedRow {
    QString noun;
    QString entity;
    qint64 id = 0;
    std::optional<qint64> serverId;
};

// A listed row's deletion: the server's (a refusal raises, so that the deletion is queued), the local
// one, and what a failure tells the holder.
struct ListedDeletion {
    ListedRow row;
    std::function<QCoro::Task<void>(qint64 serverId, QString token)> deleteOnServer;
    std::function<void()> deleteLocally;
    std::function<void(const std::exception& error)> fail;
};

// Deletes a listed row through deleteKnownRow with the stored token and logs what became of the
// server's copy. A failure goes to fail, while the holder exists. Answers true once the row is
// deleted here (the holder may be gone by then), false when it is not.
QCoro::Task<bool> deleteListedRow(QObject* holder, ListedDeletion deletion);

// One unsynced row's send: a create when the row has no server id, else an update.
struct RowSend {
    ListedRow row;
    // How a failure of this row is logged, before its cause ("❌ SIM SYNC ERROR: SIM 4: ").
    QString failureLabel;
    // The server's answer to the create, holding the new row's "id".
    std::function<QCoro::Task<QJsonObject>()> create;
    // Whether the server took the update.
    std::function<QCoro::Task<bool>()> update;
    // Whether the row is still stored here (it may have been deleted while its create was on its way).
    std::function<bool()> stillStored;
    // Marks the row sent, with the server id a create answered; answers whether it is marked synced
    // (a row edited meanwhile is not).
    std::function<bool(std::optional<qint64> serverId)> markSent;
};

enum class SendOutcome { sent, unsent, holderGone };

// Sends one row. An answer without an id or a refused update leaves it unsynced; a row deleted here
// while its create was on its way has the server's copy queued for deletion. A failure that ends the
// push (endsThePush) raises; any other is logged under the row's label and leaves it unsynced.
QCoro::Task<SendOutcome> sendRow(QObject* holder, RowSend send);

// A holder's read of one list, with the first-run pull when its table is empty.
struct ListLoad {
    // Opens the store and answers whether the table is empty.
    std::function<bool()> tableEmpty;
    // The pull, run through its SerialRun so that two loads of an empty table store the rows once.
    SerialRun* pull = nullptr;
    SerialRun::Round pullRound;
    // Reads the table into the holder's list.
    std::function<void()> readList;
    // How a failure is told and logged ("Failed to load SIMs: "), and where the holder keeps its text.
    QString failurePrefix;
    std::function<void(const QString& message)> setError;
};

enum class LoadOutcome { loaded, failed, holderGone };

// Pulls when the table is empty, then reads the table; the list shows what the table holds also
// when the pull failed, and keeps its former content only when the table cannot be read. A failure
// sets the holder's error text and is logged. Answers failed after any failure, holderGone when the
// holder went during the pull (nothing read).
QCoro::Task<LoadOutcome> loadList(QObject* holder, ListLoad load);

// The server's list for a first-run pull, asked with the stored token; nothing when the table has
// rows by now, no token is stored, or the holder went meanwhile.
QCoro::Task<std::optional<QJsonArray>>
pulledList(QObject* holder, std::function<bool()> tableEmpty,
           std::function<QCoro::Task<QJsonArray>(QString token)> getList);

// Runs a push through its SerialRun (a second caller joins the running one); a failure is logged
// after failureLabel ("❌ SIM SYNC ERROR: ") and goes no further. Answers whether the holder still
// exists.
QCoro::Task<bool> runPush(QObject* holder, SerialRun* push, SerialRun::Round round, QString failureLabel);

// Of the rows a pull read, those to store: not those whose deletion is queued here, nor those that a
// stored row holds already (sent by a push while the list was on its way). Row needs fromMap and an
// optional serverId.
template <typename Row>
QList<Row> rowsToStore(const QString& entity, const QList<Row>& stored, const QJsonArray& list) {
    const QSet<qint64> queued = LocalPendingDeleteService::instance().serverIdsQueuedFor(entity);
    QSet<qint64> known;
    for (const Row& row : stored) {
        if (row.serverId) {
            known.insert(*row.serverId);
        }
    }
    QList<Row> pulled;
    for (const QJsonValue& element : list) {
        Row row = Row::fromMap(PulledRows::localForm(element.toObject()));
        if (row.serverId && (queued.contains(*row.serverId) || known.contains(*row.serverId))) {
            continue;
        }
        pulled.append(row);
    }
    return pulled;
}

} // namespace SyncedRows
