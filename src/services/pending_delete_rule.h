#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// How a state holder deletes a row that the account server may know:
//  1. when the row has a server id and a token is given (online and signed in), the server deletion
//     is tried at once; one that returns without raising is done, one that raises is logged as
//     "Remote delete failed: " and the cause;
//  2. when the row has a server id and the server deletion was not done, the pair (entity word,
//     server id) is queued in pending_deletes for the synchronisation manager;
//  3. the local row is deleted. Should that fail, the entry queued in step 2 is taken back and the
//     error reaches the caller, so the queue never names a row that still exists here.
// A row without a server id is never queued: the server does not know it.
// While a restore runs the deletion is refused before step 1 (RestoreGate), nothing done anywhere.
class PendingDeleteRule {
public:
    // The server deletion, given the token. Pass a plain function (or a lambda without captures of
    // references) that returns the task of a static remote-service coroutine.
    using ServerDelete = std::function<QCoro::Task<void>(QString token)>;
    // The local deletion; synchronous, on the shared database connection.
    using LocalDelete = std::function<void()>;

    // Answers true when the deletion was queued.
    static QCoro::Task<bool> deleteRow(QString entity, std::optional<qint64> serverId,
                                       std::optional<QString> token, ServerDelete deleteOnServer,
                                       LocalDelete deleteLocally);
};
