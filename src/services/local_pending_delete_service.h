#pragma once

#include "models/pending_delete.h"

#include <QList>
#include <QSet>
#include <QString>

// The queue of deletions the account server has not yet received (the pending_deletes table). The
// deleting state holders add to it (see PendingDeleteRule); the synchronisation manager reads it
// oldest first and removes what the server accepted. Database errors reach the caller unchanged.
class LocalPendingDeleteService {
public:
    static LocalPendingDeleteService& instance();

    // Queues the pair with the current local time; answers the new entry's id. The same pair may be
    // queued twice.
    qint64 add(const QString& entity, qint64 serverId);
    // Every entry, oldest first.
    QList<PendingDelete> getAll();
    // Removes the entry with that id; an id that is not queued changes nothing.
    void remove(qint64 id);
    // Removes every entry of the pair (its deletion reached the server another way).
    void removeQueued(const QString& entity, qint64 serverId);
    // The server ids queued under the entity word.
    QSet<qint64> serverIdsQueuedFor(const QString& entity);

private:
    LocalPendingDeleteService() = default;
};
