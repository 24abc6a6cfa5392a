#pragma once

#include "services/backup_rebuild.h"

#include <QList>

// The tables of the account server's full backup, in the order a restore fills them, each with the
// reader its own pull uses (FamilyTables), so that a restored row is what a pull would have stored.
// The service records of the mobile load never reach the server, so a restore keeps them.
namespace BackupFamilies {

const QList<BackupFamily>& all();
// The shop's accounts, the backup's "users".
const BackupFamily& users();

} // namespace BackupFamilies
