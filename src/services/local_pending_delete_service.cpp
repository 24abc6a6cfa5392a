/*
 * Stores deletions as rows of pending_deletes, running SQL through SqlRows on the database that
 * DatabaseService hands out. An entry can be addressed in two ways: by its own row id, which add
 * returns and remove takes, or by the pair of entity and server id, which removeQueued and
 * serverIdsQueuedFor match. No method here opens a transaction, so a caller that needs several
 * calls to succeed or fail together has to open one around them.
 */
#include "services/local_pending_delete_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

LocalPendingDeleteService& LocalPendingDeleteService::instance() {
    static LocalPendingDeleteService service;
    return service;
}

qint64 LocalPendingDeleteService::add(const QString& entity, qint64 serverId) {
    return SqlRows::insert(DatabaseService::instance().database(), QStringLiteral("pending_deletes"),
                           RowMap{{QStringLiteral("entity"), entity},
                                  {QStringLiteral("serverId"), QVariant::fromValue<qlonglong>(serverId)},
                                  {QStringLiteral("createdOn"), IsoDateTime::now()}});
}

QList<PendingDelete> LocalPendingDeleteService::getAll() {
    // The order rests on the row id and not on createdOn, so a clock that is set back does not
    // reorder the queue.
    return SqlRows::queryRecords<PendingDelete>(
        DatabaseService::instance().database(),
        QStringLiteral("SELECT id, entity, serverId, createdOn FROM pending_deletes ORDER BY id ASC"));
}

void LocalPendingDeleteService::remove(qint64 id) {
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("DELETE FROM pending_deletes WHERE id = ?"),
                     {QVariant::fromValue<qlonglong>(id)});
}

void LocalPendingDeleteService::removeQueued(const QString& entity, qint64 serverId) {
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("DELETE FROM pending_deletes WHERE entity = ? AND serverId = ?"),
                     {entity, QVariant::fromValue<qlonglong>(serverId)});
}

QSet<qint64> LocalPendingDeleteService::serverIdsQueuedFor(const QString& entity) {
    // A set, so a pair that was queued twice gives its server id once.
    QSet<qint64> ids;
    for (const RowMap& row : SqlRows::query(DatabaseService::instance().database(),
                                            QStringLiteral("SELECT serverId FROM pending_deletes WHERE entity = ?"),
                                            {entity})) {
        ids.insert(row.value(QStringLiteral("serverId")).toLongLong());
    }
    return ids;
}
