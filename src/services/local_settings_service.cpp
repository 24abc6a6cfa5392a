/*
 * Reads and writes the shop's settings as one row, the one with the lowest id. Each save turns a
 * part of a Settings into columns and goes through saveSection, which finds or creates the row and
 * marks it unsent. updateSyncStatus clears that mark by id, while insertFullSettings writes the
 * server's copy straight in as already synced, so that it is not queued to go back.
 */
#include "services/local_settings_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/synced_table.h"

#include <SQLiteCpp/Database.h>

namespace {
const SyncedTable settingsTable(QStringLiteral("settings"));


// The condition applies before the limit, so with one given this answers the lowest id among the
// matching rows, not a test of the very first row.
std::optional<RowMap> firstRow(const QString& where = QString()) {
    return SqlRows::queryOne(DatabaseService::db(),
                             QStringLiteral("SELECT * FROM settings %1 ORDER BY id LIMIT 1").arg(where));
}
} // namespace

LocalSettingsService& LocalSettingsService::instance() {
    static LocalSettingsService service;
    return service;
}

void LocalSettingsService::init() {
    DatabaseService::instance().database();
}

std::optional<Settings> LocalSettingsService::getSettings() {
    const auto row = firstRow();
    if (!row) {
        return std::nullopt;
    }
    return Settings::fromMap(*row);
}

std::optional<Settings> LocalSettingsService::getUnsyncedSettings() {
    const auto row = firstRow(QStringLiteral("WHERE isSynced = 0"));
    if (!row) {
        return std::nullopt;
    }
    return Settings::fromMap(*row);
}

void LocalSettingsService::updateSyncStatus(qint64 id) {
    settingsTable.markSynced(id);
}

qint64 LocalSettingsService::ensureRow() {
    if (const auto row =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT id FROM settings ORDER BY id LIMIT 1"))) {
        return row->value(QStringLiteral("id")).toLongLong();
    }
    // The new row carries only its time stamp; saveSection fills in the section's columns right
    // afterwards.
    return settingsTable.insertUnsent(RowMap{{QStringLiteral("updatedOn"), IsoDateTime::now()}});
}

void LocalSettingsService::saveSection(const QVariantMap& columns) {
    // Creating the row and filling it share one transaction, so a failed update does not leave an
    // empty settings row behind.
    NestedTransaction transaction(DatabaseService::db());
    const qint64 id = ensureRow();
    RowMap values = columns;
    // Inserted after the copy, so this time replaces any updatedOn among the given columns.
    values.insert(QStringLiteral("updatedOn"), IsoDateTime::now());
    settingsTable.updateUnsent(id, values);
    transaction.commit();
}

void LocalSettingsService::saveBusiness(const Settings& settings) {
    saveSection(settings.businessColumns());
}

void LocalSettingsService::saveReceipt(const Settings& settings) {
    saveSection(settings.receiptColumns());
}

void LocalSettingsService::saveTax(const Settings& settings) {
    saveSection(settings.taxColumns());
}

void LocalSettingsService::saveSecurity(const Settings& settings) {
    saveSection(settings.securityColumns());
}

void LocalSettingsService::saveAllSections(const Settings& settings) {
    saveSection(settings.sectionColumns());
}

void LocalSettingsService::insertFullSettings(const Settings& settings) {
    NestedTransaction transaction(DatabaseService::db());
    const auto existing =
        SqlRows::queryOne(DatabaseService::db(),
                          QStringLiteral("SELECT id, logoPath, posPin FROM settings ORDER BY id LIMIT 1"));
    RowMap values = settings.sectionColumns();
    // What the server's copy leaves out stays as this computer has it: the logo (the picture never
    // leaves this computer) and the till's PIN (an account that may not view the settings gets none).
    const auto keepOursWhenEmpty = [&](const QString& column, const std::optional<QString>& fromServer) {
        // A missing value and an empty one count alike. If the server sends no posPin and the row
        // here holds 1234, then 1234 is written back; with no row here the column becomes NULL.
        if (fromServer.value_or(QString()).isEmpty()) {
            values.insert(column, existing ? existing->value(column) : QVariant());
        }
    };
    keepOursWhenEmpty(QStringLiteral("logoPath"), settings.logoPath);
    keepOursWhenEmpty(QStringLiteral("posPin"), settings.posPin);
    values.insert(QStringLiteral("updatedOn"), IsoDateTime::now());
    values.insert(QStringLiteral("isSynced"), 1);
    if (existing) {
        // Written through SqlRows and not updateUnsent, which would mark the row as waiting to be
        // sent.
        SqlRows::update(DatabaseService::db(), settingsTable.name(), values, QStringLiteral("id = ?"),
                        {existing->value(QStringLiteral("id"))});
    } else {
        SqlRows::insert(DatabaseService::db(), settingsTable.name(), values);
    }
    transaction.commit();
}
