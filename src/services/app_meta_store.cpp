/*
 * Reads, writes and deletes app_meta rows by name, each call running one SQL statement with bound
 * parameters on the connection that DatabaseService::db() gives.
 */
#include "services/app_meta_store.h"

#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

std::optional<QString> AppMetaStore::value(const QString& name) {
    const auto row = SqlRows::queryOne(DatabaseService::db(),
                                       QStringLiteral("SELECT value FROM app_meta WHERE name = ?"), {name});
    // No row gives nullopt, while a row whose value is empty or NULL gives an empty string.
    if (!row) {
        return std::nullopt;
    }
    return row->value(QStringLiteral("value")).toString();
}

void AppMetaStore::setValue(const QString& name, const QString& value) {
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT OR REPLACE INTO app_meta (name, value) VALUES (?, ?)"),
                     {name, value});
}

void AppMetaStore::remove(const QString& name) {
    SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM app_meta WHERE name = ?"), {name});
}
