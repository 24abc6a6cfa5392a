#pragma once

#include "services/database/sql_rows.h"

#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

// One local table whose rows go to the account server: every such table has an "id", a "serverId"
// (the server's id once it knows the row) and an "isSynced" flag (1 once the server confirmed the
// row). These are the writes and reads the stores of such tables have in common. Each call takes the
// shared connection afresh; failures are raised as they come, for the store to wrap in its own words.
class SyncedTable {
public:
    explicit SyncedTable(QString name)
        : _name(std::move(name)) {}

    const QString& name() const { return _name; }

    // Inserts the row marked as not yet sent; answers the new id.
    qint64 insertUnsent(RowMap row) const;
    // Inserts the record as a new row, not yet sent, under a new local id whatever its own; answers it.
    template <typename Record> qint64 insertNewUnsent(const Record& record) const {
        RowMap row = record.toMap();
        row.remove(QStringLiteral("id"));
        return insertUnsent(row);
    }
    // Writes the row's columns over the row with the id and marks it as not yet sent; the "id" column
    // itself is never written. Answers the number of rows changed (0 when no row has the id).
    int updateUnsent(qint64 id, RowMap row) const;
    // Answers the number of rows deleted.
    int remove(qint64 id) const;
    // Whether a row holds exactly this value in the column.
    bool contains(const QString& column, const QVariant& value) const;
    // The server confirmed the row; the server id it answered is stored with the mark when given.
    void markSynced(qint64 id, std::optional<qint64> serverId = std::nullopt) const;
    void setServerId(qint64 id, qint64 serverId) const;
    // The server confirmed the row as it was sent (the values of `sent`, by column): the server id it
    // answered is stored when given, and the row is marked synced only while it still holds those
    // values, so that a row changed while its send was in flight stays unsynced for the next push.
    // Answers whether the row was marked.
    bool markSyncedIfUnchanged(qint64 id, std::optional<qint64> serverId, const RowMap& sent) const;

    // Writes the record (which must have an id) over its row, unsent. A record without a server id
    // keeps the one stored, so that a record built afresh never clears it.
    template <typename Record> int updateKeepingServerId(const Record& record) const {
        const std::optional<Record> stored = readById<Record>(*record.id);
        RowMap row = record.toMap();
        if (!record.serverId && stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        return updateUnsent(*record.id, row);
    }

    // Stores records pulled from the server in one transaction, each as a synced row under a new local
    // id. A row the database refuses fails the whole pull: nothing of it is kept and the error is raised.
    template <typename Record>
    void insertPulled(const QList<Record>& records,
                      SqlRows::Conflict conflict = SqlRows::Conflict::None) const {
        QList<RowMap> rows;
        rows.reserve(records.size());
        for (const Record& record : records) {
            rows.append(record.toMap());
        }
        insertPulledRows(std::move(rows), conflict);
    }

    // The record of the row with the id, read by Record::fromMap; nothing when no row has it.
    template <typename Record> std::optional<Record> readById(qint64 id) const {
        const std::optional<RowMap> row = SqlRows::queryOne(
            database(), QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(SqlRows::identifier(_name)),
            {id});
        if (!row) {
            return std::nullopt;
        }
        return Record::fromMap(*row);
    }

private:
    static SQLite::Database& database();
    void insertPulledRows(QList<RowMap> rows, SqlRows::Conflict conflict) const;

    QString _name;
};
