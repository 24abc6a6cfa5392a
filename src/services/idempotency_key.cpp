/*
 * Works out the key of a row's create from its table, local id and creation moment, and keeps in
 * request_keys what cannot be worked out again: a renewed key, the content first sent and the
 * reason of a refusal. Lookups through entryOf match the creation moment as well as the id, while
 * forget and the refusal updates go by table and id alone. A renewal replaces the whole entry, so
 * a refusal has to be noted after it. The remaining queries compare the entries with the tables'
 * own rows to find refused creates still waiting and sent creates whose row is gone.
 */
#include "services/idempotency_key.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUuid>

namespace {
const QString installationName = QStringLiteral("installation_id");

// The row's entry in request_keys, when it belongs to this row (a row that got the local id of an
// earlier one after a wipe was made at another moment).
std::optional<RowMap> entryOf(const QString& table, qint64 localId, const QString& createdOn) {
    const std::optional<RowMap> entry = SqlRows::queryOne(
        DatabaseService::db(),
        QStringLiteral("SELECT createdOn, requestKey, sentContent FROM request_keys WHERE tableName = ? AND "
                       "localId = ?"),
        {table, SqlRows::id(localId)});
    // The stored moment was normalized when it was written, so the argument is normalized too;
    // compared as given, it could miss the row's own entry and with it a renewed key.
    if (!entry || entry->value(QStringLiteral("createdOn")).toString() != IsoDateTime::normalize(createdOn)) {
        return std::nullopt;
    }
    return entry;
}

// The entries of the table's rows deleted here, with (or without) something sent under their key.
QString deletedRowsEntries(const QString& table, bool sent) {
    // Starts at FROM so that the caller can put DELETE or a SELECT before it. The table comes in
    // twice: as a bound value for tableName, and through SqlRows::identifier in the subquery,
    // because SQL cannot bind a table name.
    return QStringLiteral("FROM request_keys WHERE tableName = ? AND sentContent IS %1 AND localId NOT IN "
                          "(SELECT id FROM %2)")
        .arg(sent ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"), SqlRows::identifier(table));
}

// For installation "a1", table "orders" and local id 7 the key is "a1:orders:7:" followed by the
// normalized moment. No random part goes in, so the same row gives the same key at each call
// without anything being stored.
QString madeOfRow(const QString& installation, const QString& table, qint64 localId,
                  const QString& createdOn) {
    return installation + QLatin1Char(':') + table + QLatin1Char(':') + QString::number(localId) +
           QLatin1Char(':') + IsoDateTime::normalize(createdOn);
}
} // namespace

QString IdempotencyKey::installationId() {
    SQLite::Database& db = DatabaseService::db();
    const QString read = QStringLiteral("SELECT value FROM app_meta WHERE name = ?");
    // Read first: every key of a push asks, and a write (even one that changes nothing) would be a
    // commit of its own each time.
    std::optional<RowMap> row = SqlRows::queryOne(db, read, {installationName});
    // An insert that is ignored because the name is already there leaves the stored id in place,
    // so the value is read back instead of returning the one just made: the caller gets the id the
    // table holds.
    if (!row) {
        SqlRows::execute(db, QStringLiteral("INSERT OR IGNORE INTO app_meta (name, value) VALUES (?, ?)"),
                         {installationName, QUuid::createUuid().toString(QUuid::WithoutBraces)});
        row = SqlRows::queryOne(db, read, {installationName});
    }
    return row ? row->value(QStringLiteral("value")).toString() : QString();
}

// Looks in request_keys before building a key, because a renewed key ends in a random part that
// the row's data cannot give back. A database error, in that lookup or in reading the
// installation's id, is logged and ends in an empty key instead of reaching the caller.
QString IdempotencyKey::forRow(const QString& table, std::optional<qint64> localId,
                               const QString& createdOn) {
    if (!localId || *localId <= 0) {
        return {};
    }
    QString installation;
    try {
        if (const std::optional<RowMap> entry = entryOf(table, *localId, createdOn)) {
            return entry->value(QStringLiteral("requestKey")).toString();
        }
        installation = installationId();
    } catch (const std::exception& error) {
        qWarning().noquote() << "No installation id for the request key: " + QString::fromUtf8(error.what());
        return {};
    }
    if (installation.isEmpty()) {
        return {};
    }
    return madeOfRow(installation, table, *localId, createdOn);
}

// An invalid moment is passed on as an empty string.
QString IdempotencyKey::forRow(const QString& table, std::optional<qint64> localId,
                               const QDateTime& createdOn) {
    return forRow(table, localId, createdOn.isValid() ? IsoDateTime::format(createdOn) : QString());
}

void IdempotencyKey::renew(const QString& table, qint64 localId, const QString& createdOn) {
    // The row's own key followed by a part no earlier key had.
    const QString key = madeOfRow(installationId(), table, localId, createdOn) + QLatin1Char(':') +
                        QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Replacing deletes the old entry and inserts another, which clears the content sent under the
    // old key, takes away a refusal noted there and gives the entry a new rowid.
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT OR REPLACE INTO request_keys (tableName, localId, createdOn, "
                                    "requestKey, sentContent) VALUES (?, ?, ?, ?, NULL)"),
                     {table, SqlRows::id(localId), IsoDateTime::normalize(createdOn), key});
}

std::optional<QJsonObject> IdempotencyKey::sentUnder(const QString& table, qint64 localId,
                                                     const QString& createdOn) {
    const std::optional<RowMap> entry = entryOf(table, localId, createdOn);
    const QVariant sent = entry ? entry->value(QStringLiteral("sentContent")) : QVariant();
    // A missing entry gives an invalid variant and a NULL column a null one; both mean that
    // nothing went under the key.
    if (!sent.isValid() || sent.isNull()) {
        return std::nullopt;
    }
    const QJsonDocument content = QJsonDocument::fromJson(sent.toString().toUtf8());
    // Text that does not parse as an object counts as nothing sent, whereas a stored {} comes back
    // as an empty object.
    if (!content.isObject()) {
        return std::nullopt;
    }
    return content.object();
}

void IdempotencyKey::noteSent(const QString& table, qint64 localId, const QString& createdOn,
                              const QJsonObject& content) {
    const QString text = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    // An entry of this very row keeps its key, which may be a renewed one, and the condition on
    // NULL lets only the first content in: a second call with other content changes nothing.
    if (entryOf(table, localId, createdOn)) {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE request_keys SET sentContent = ? WHERE tableName = ? AND "
                                        "localId = ? AND sentContent IS NULL"),
                         {text, table, SqlRows::id(localId)});
        return;
    }
    // Without an entry the row's key is the one forRow builds, stored here so that later lookups
    // return the same. An entry left under this local id by a row of another moment is replaced.
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT OR REPLACE INTO request_keys (tableName, localId, createdOn, "
                                    "requestKey, sentContent) VALUES (?, ?, ?, ?, ?)"),
                     {table, SqlRows::id(localId), IsoDateTime::normalize(createdOn),
                      madeOfRow(installationId(), table, localId, createdOn), text});
}

// Goes by table and local id without the creation moment, so it also removes an entry that entryOf
// would not accept for the row. Afterwards forRow builds the plain key again.
void IdempotencyKey::forget(const QString& table, qint64 localId) {
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("DELETE FROM request_keys WHERE tableName = ? AND localId = ?"),
                     {table, SqlRows::id(localId)});
}

void IdempotencyKey::noteRefusal(const QString& table, qint64 localId, const QString& reason) {
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("UPDATE request_keys SET refusal = ? WHERE tableName = ? AND localId = ?"),
                     {reason, table, SqlRows::id(localId)});
}

void IdempotencyKey::forgetRefusal(const QString& table, qint64 localId) {
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("UPDATE request_keys SET refusal = NULL WHERE tableName = ? AND "
                                    "localId = ? AND refusal IS NOT NULL"),
                     {table, SqlRows::id(localId)});
}

std::optional<QString> IdempotencyKey::refusalOfUnsent(SQLite::Database& db, const QString& table) {
    // The join drops entries whose row is deleted, and isSynced those already taken. The highest
    // rowid is the entry inserted last, and since renew inserts anew, the order follows the
    // renewals and not the local ids. Unlike refusedUnsent, this does not ask whether something
    // was sent since.
    const std::optional<RowMap> latest = SqlRows::queryOne(
        db,
        QStringLiteral("SELECT k.refusal FROM request_keys k JOIN %1 r ON r.id = k.localId WHERE k.tableName = ? "
                       "AND k.refusal IS NOT NULL AND r.isSynced = 0 ORDER BY k.rowid DESC LIMIT 1")
            .arg(SqlRows::identifier(table)),
        {table});
    if (!latest) {
        return std::nullopt;
    }
    return latest->value(QStringLiteral("refusal")).toString();
}

QList<IdempotencyKey::Refused> IdempotencyKey::refusedUnsent(SQLite::Database& db, const QString& table) {
    // A refusal renews the key with nothing sent under it; a send since (answered or not) fills
    // sentContent, and the server may then have the row.
    QList<Refused> rows;
    for (const RowMap& row : SqlRows::query(
             db,
             QStringLiteral(
                 "SELECT k.localId, k.refusal FROM request_keys k JOIN %1 r ON r.id = k.localId WHERE "
                 "k.tableName = ? AND k.refusal IS NOT NULL AND k.sentContent IS NULL AND r.isSynced = 0 "
                 "ORDER BY k.localId")
                 .arg(SqlRows::identifier(table)),
             {table})) {
        rows.append({row.value(QStringLiteral("localId")).toLongLong(),
                     row.value(QStringLiteral("refusal")).toString()});
    }
    return rows;
}

QList<IdempotencyKey::Unanswered> IdempotencyKey::unansweredOfDeleted(const QString& table) {
    SQLite::Database& db = DatabaseService::db();
    SqlRows::execute(db, QStringLiteral("DELETE ") + deletedRowsEntries(table, false), {table});
    QList<Unanswered> creates;
    // These entries stay in the table, so each call returns them again until forget removes them.
    // Stored text that is no JSON object gives an empty sent, and the create is still listed.
    for (const RowMap& entry : SqlRows::query(
             db, QStringLiteral("SELECT localId, createdOn, sentContent ") + deletedRowsEntries(table, true),
             {table})) {
        const QJsonDocument sent =
            QJsonDocument::fromJson(entry.value(QStringLiteral("sentContent")).toString().toUtf8());
        creates.append({entry.value(QStringLiteral("localId")).toLongLong(),
                        entry.value(QStringLiteral("createdOn")).toString(), sent.object()});
    }
    return creates;
}

QHash<QString, qint64> IdempotencyKey::countUnansweredOfDeleted(SQLite::Database& db, const QStringList& tables) {
    QHash<QString, qint64> counts;
    // Without tables the condition would end in empty brackets, which SQL does not accept.
    if (tables.isEmpty()) {
        return counts;
    }
    QStringList ofTable;
    QVariantList names;
    // Each table adds one condition and one bound name, in the same order, so that the question
    // marks and the names match. A table listed twice is still counted once, since the OR only
    // selects its entries.
    for (const QString& table : tables) {
        ofTable.append(QStringLiteral("(tableName = ? AND localId NOT IN (SELECT id FROM %1))")
                           .arg(SqlRows::identifier(table)));
        names.append(table);
    }
    for (const RowMap& row : SqlRows::query(
             db,
             QStringLiteral("SELECT tableName, COUNT(*) AS waiting FROM request_keys WHERE sentContent IS NOT "
                            "NULL AND (") +
                 ofTable.join(QStringLiteral(" OR ")) + QStringLiteral(") GROUP BY tableName"),
             names)) {
        // GROUP BY yields no row for a table without waiting entries, so value() on the hash gives
        // 0 for it.
        counts.insert(row.value(QStringLiteral("tableName")).toString(),
                      row.value(QStringLiteral("waiting")).toLongLong());
    }
    return counts;
}

