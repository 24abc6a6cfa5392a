#include "providers/sync/backup_families.h"

#include "services/database/family_tables.h"

const QList<BackupFamily>& BackupFamilies::all() {
    static const QList<BackupFamily> families = [] {
        QList<BackupFamily> read;
        for (const FamilyTables::Table& table : FamilyTables::backupTables()) {
            read.append(BackupFamily{table.name, table.restoreRow});
        }
        return read;
    }();
    return families;
}

const BackupFamily& BackupFamilies::users() {
    static const BackupFamily family{FamilyTables::users().name, FamilyTables::users().restoreRow};
    return family;
}
