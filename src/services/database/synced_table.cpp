/*
 * Reads and writes the rows of one table through SqlRows and keeps their isSynced mark in step.
 * Local inserts and updates set it to 0; a confirmation from the server and pulled rows set it to
 * 1. setServerId leaves the mark as it was.
 */
#include "services/database/synced_table.h"

#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"

#include <SQLiteCpp/Database.h>

SQLite::Database& SyncedTable::database() {
    return DatabaseService::instance().database();
}

qint64 SyncedTable::insertUnsent(RowMap row) const {
    row.insert(QStringLiteral("isSynced"), 0);
    return SqlRows::insert(database(), _name, row);
}

int SyncedTable::updateUnsent(qint64 id, RowMap row) const {
    row.remove(QStringLiteral("id"));
    // Replaces any mark the caller's map carried. It also means the map is never empty, so a row
    // holding just an "id" still marks the stored one unsent.
    row.insert(QStringLiteral("isSynced"), 0);
    return SqlRows::update(database(), _name, row, QStringLiteral("id = ?"), {id});
}

int SyncedTable::remove(qint64 id) const {
    return SqlRows::execute(
        database(), QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(SqlRows::identifier(_name)), {id});
}

// "=" is never true for NULL, so a null value answers false even where the column holds NULL.
bool SyncedTable::contains(const QString& column, const QVariant& value) const {
    return SqlRows::queryOne(database(),
                             QStringLiteral("SELECT id FROM %1 WHERE %2 = ? LIMIT 1")
                                 .arg(SqlRows::identifier(_name), SqlRows::identifier(column)),
                             {value})
        .has_value();
}

void SyncedTable::markSynced(qint64 id, std::optional<qint64> serverId) const {
    RowMap values{{QStringLiteral("isSynced"), 1}};
    // Without a server id the column stays out of the SET, and the stored one is kept.
    if (serverId) {
        values.insert(QStringLiteral("serverId"), *serverId);
    }
    SqlRows::update(database(), _name, values, QStringLiteral("id = ?"), {id});
}

void SyncedTable::setServerId(qint64 id, qint64 serverId) const {
    SqlRows::execute(
        database(), QStringLiteral("UPDATE %1 SET serverId = ? WHERE id = ?").arg(SqlRows::identifier(_name)),
        {serverId, id});
}

bool SyncedTable::markSyncedIfUnchanged(qint64 id, std::optional<qint64> serverId, const RowMap& sent) const {
    // Stored apart from the mark, so the server id is kept even when the row has changed since. A
    // "serverId" in sent is then compared with this new value.
    if (serverId) {
        setServerId(id, *serverId);
    }
    // The comparison and the mark are one statement, so no write can fall between them. Sent
    // values for name and note give id = ? AND "name" IS ? AND "note" IS ?; an empty map checks
    // the id alone.
    QStringList conditions{QStringLiteral("id = ?")};
    QVariantList arguments{SqlRows::id(id)};
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        // IS compares NULL with NULL as equal.
        conditions.append(SqlRows::identifier(it.key()) + QStringLiteral(" IS ?"));
        arguments.append(it.value());
    }
    return SqlRows::execute(database(),
                            QStringLiteral("UPDATE %1 SET isSynced = 1 WHERE %2")
                                .arg(SqlRows::identifier(_name), conditions.join(QStringLiteral(" AND "))),
                            arguments) > 0;
}

void SyncedTable::insertPulledRows(QList<RowMap> rows, SqlRows::Conflict conflict) const {
    for (RowMap& row : rows) {
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("isSynced"), 1);
    }
    SQLite::Database& db = database();
    NestedTransaction transaction(db);
    SqlRows::insertAll(db, _name, rows, conflict);
    // Reached only when every row went in, since an error in insertAll leaves the function before
    // it.
    transaction.commit();
}
