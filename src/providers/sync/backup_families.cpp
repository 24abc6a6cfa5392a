/*
 * Builds the restore list by pairing each table that FamilyTables gives with its row reader and
 * the map of backup keys that table's columns name differently. The order is the one
 * backupTables() returns, kept as it comes. Both lists are built on the first call and shared by
 * reference from then on, so callers must not expect a later change of the tables to show.
 */
#include "providers/sync/backup_families.h"

#include "services/database/family_tables.h"

#include <QHash>

namespace {
// The backup's keys that the tables' readers (FamilyTables) put in a column of another name, or
// drop.
QHash<QString, QString> renamedKeys(const QString& table) {
    static const QHash<QString, QHash<QString, QString>> renamed{
        {QStringLiteral("permissions"), {{QStringLiteral("userId"), QStringLiteral("ownerId")}}},
        {QStringLiteral("stock_movements"), {{QStringLiteral("movedAt"), QStringLiteral("createdAt")}}},
        {QStringLiteral("customers"), {{QStringLiteral("image"), QStringLiteral("imagePath")}}},
        {QStringLiteral("suppliers"), {{QStringLiteral("image"), QStringLiteral("imagePath")}}},
        {QStringLiteral("digital_transactions"), {{QStringLiteral("userId"), QString()}}},
        // Each account keeps the local password the restore gives it.
        {QStringLiteral("users"), {{QStringLiteral("password"), QString()}}},
    };
    // A table without an entry gets an empty map. A null target marks a key to drop: userId
    // becomes ownerId for permissions, but is left out for digital_transactions.
    return renamed.value(table);
}

BackupFamily familyOf(const FamilyTables::Table& table) {
    return BackupFamily{table.name, table.restoreRow, renamedKeys(table.name)};
}
} // namespace

const QList<BackupFamily>& BackupFamilies::all() {
    static const QList<BackupFamily> families = [] {
        QList<BackupFamily> read;
        for (const FamilyTables::Table& table : FamilyTables::backupTables()) {
            read.append(familyOf(table));
        }
        return read;
    }();
    return families;
}

const BackupFamily& BackupFamilies::users() {
    static const BackupFamily family = familyOf(FamilyTables::users());
    return family;
}
