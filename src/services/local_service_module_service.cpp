/*
 * Stores SIMs, their packages and service transactions in the local database and tracks which rows
 * still have to be sent to the server. Plain inserts, updates and removals go through one
 * SyncedTable per database table, while statements that need their own conditions are written out
 * as SQL. A row waits with isSynced = 0, is picked up by the unsynced queries, and leaves that
 * state through the mark or status methods once it has been sent. Packages point to their SIM by
 * simId, the local id in sims, so deleting a SIM also concerns its packages. The statements run
 * inside StoreErrors::wrap.
 */
#include "services/local_service_module_service.h"

#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

const SyncedTable sims(QStringLiteral("sims"));
const SyncedTable packages(QStringLiteral("sim_packages"));
const SyncedTable loads(QStringLiteral("service_transactions"));
} // namespace

LocalServiceModuleService& LocalServiceModuleService::instance() {
    static LocalServiceModuleService service;
    return service;
}

void LocalServiceModuleService::init() {
    // The returned connection is dropped; asking for it here brings up a failure to get it now
    // instead of at the first query.
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Sim> LocalServiceModuleService::getAllSims() {
    return readAllSims(DatabaseService::db());
}

// Reads on the connection it is given, so a caller can use another one than DatabaseService's,
// which getAllSims passes.
QList<Sim> LocalServiceModuleService::readAllSims(SQLite::Database& db) {
    return StoreErrors::wrap({}, [&db] {
        return OrderedSlices::read<Sim>(db, QStringLiteral("sims"), QStringLiteral("name"), false,
                                        &Sim::fromSource);
    });
}

QList<Sim> LocalServiceModuleService::getUnsyncedSims() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::queryRecords<Sim>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM sims WHERE isSynced = 0 ORDER BY id"));
    });
}

std::optional<Sim> LocalServiceModuleService::getSimById(qint64 id) {
    return StoreErrors::wrap({}, [id] { return sims.readById<Sim>(id); });
}

qint64 LocalServiceModuleService::addSim(const Sim& sim) {
    return StoreErrors::wrap({}, [&sim] { return sims.insertNewUnsent(sim); });
}

int LocalServiceModuleService::updateSim(const Sim& sim) {
    // Checked before the database is touched, since without an id there is no row to address.
    if (!sim.id) {
        throw AppError(QStringLiteral("A SIM without an id cannot be updated"));
    }
    return StoreErrors::wrap({}, [&sim] { return sims.updateKeepingServerId(sim); });
}

int LocalServiceModuleService::deleteSim(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        SQLite::Database& db = DatabaseService::db();
        // One transaction holds both deletions, so the SIM and its unsent packages go together on
        // commit.
        NestedTransaction transaction(db);
        // Packages that already have a server id are kept here; only those the server never
        // numbered go with their SIM.
        SqlRows::execute(db, QStringLiteral("DELETE FROM sim_packages WHERE simId = ? AND serverId IS NULL"),
                         {id});
        // The result counts the SIM alone, not the packages deleted above.
        const int deleted = sims.remove(id);
        transaction.commit();
        return deleted;
    });
}

// Writes the flag whatever the row now holds, unlike markSimSent; 0 puts the SIM back among those
// getUnsyncedSims returns.
void LocalServiceModuleService::updateSimSyncStatus(qint64 id, int isSynced) {
    StoreErrors::wrap({}, [id, isSynced] {
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE sims SET isSynced = ? WHERE id = ?"),
                         {isSynced, id});
    });
}

void LocalServiceModuleService::updateSimServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { sims.setServerId(id, serverId); });
}

bool LocalServiceModuleService::markSimSent(const Sim& sent, std::optional<qint64> serverId) {
    return StoreErrors::wrap({}, [&sent, serverId] {
        // The values come from the copy that was sent, not from a fresh read, so the stored row
        // can be held against what the server received.
        const RowMap row = sent.toMap();
        RowMap values;
        // Only these columns take part in the comparison; a new column that is sent has to be
        // listed here too.
        for (const char* column : {"name", "number", "balance", "loadAmount", "salePrice", "margin"}) {
            values.insert(QLatin1String(column), row.value(QLatin1String(column)));
        }
        return sims.markSyncedIfUnchanged(sent.id.value_or(0), serverId, values);
    });
}

void LocalServiceModuleService::insertFullSims(const QList<Sim>& list) {
    StoreErrors::wrap({}, [&list] { sims.insertPulled(list); });
}

QList<SimPackage> LocalServiceModuleService::getAllPackages() {
    return readAllPackages(DatabaseService::db());
}

QList<SimPackage> LocalServiceModuleService::readAllPackages(SQLite::Database& db) {
    return StoreErrors::wrap({}, [&db] {
        return OrderedSlices::read<SimPackage>(db, QStringLiteral("sim_packages"), QStringLiteral("price"),
                                               false, &SimPackage::fromSource);
    });
}

QList<SimPackage> LocalServiceModuleService::getUnsyncedPackages() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::queryRecords<SimPackage>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM sim_packages WHERE isSynced = 0 ORDER BY id"));
    });
}

std::optional<SimPackage> LocalServiceModuleService::getPackageById(qint64 id) {
    return StoreErrors::wrap({}, [id] { return packages.readById<SimPackage>(id); });
}

qint64 LocalServiceModuleService::addPackage(const SimPackage& package) {
    return StoreErrors::wrap({}, [&package] { return packages.insertNewUnsent(package); });
}

// Finds packages left behind without their SIM: no server id, and a simId that matches no row in
// sims. A package with no simId at all is kept, as it never belonged to a SIM.
int LocalServiceModuleService::deleteUnsentPackagesOfDeletedSims() {
    return StoreErrors::wrap({}, [] {
        return SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("DELETE FROM sim_packages WHERE serverId IS NULL AND simId IS NOT NULL "
                           "AND NOT EXISTS (SELECT 1 FROM sims WHERE sims.id = sim_packages.simId)"));
    });
}

int LocalServiceModuleService::deletePackage(qint64 id) {
    return StoreErrors::wrap({}, [id] { return packages.remove(id); });
}

void LocalServiceModuleService::updatePackageSyncStatus(qint64 id) {
    StoreErrors::wrap({}, [id] { packages.markSynced(id); });
}

void LocalServiceModuleService::updatePackageServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] { packages.setServerId(id, serverId); });
}

bool LocalServiceModuleService::markPackageSent(const SimPackage& sent, std::optional<qint64> serverId) {
    return StoreErrors::wrap({}, [&sent, serverId] {
        const RowMap row = sent.toMap();
        RowMap values;
        // simId is compared as well, so a package moved to another SIM after sending differs from
        // the sent copy.
        for (const char* column : {"name", "price", "description", "simId"}) {
            values.insert(QLatin1String(column), row.value(QLatin1String(column)));
        }
        return packages.markSyncedIfUnchanged(sent.id.value_or(0), serverId, values);
    });
}

void LocalServiceModuleService::insertFullPackages(const QList<SimPackage>& list) {
    StoreErrors::wrap({}, [&list] { packages.insertPulled(list); });
}

// Takes the amount only if the balance covers it, and returns false when it does not or when no
// SIM has this id. Test and subtraction are one statement, so no other write can change the
// balance between them.
bool LocalServiceModuleService::debitSim(qint64 simId, Money amount) {
    return StoreErrors::wrap({}, [simId, amount] {
        // The balance is kept as an exact amount: taken in minor units, lowered, written back.
        return SqlRows::execute(DatabaseService::db(),
                                QStringLiteral("UPDATE sims SET balance = (ROUND(COALESCE(balance, 0) * %1) - ?) / %1.0, "
                                               "isSynced = 0 WHERE id = ? AND ROUND(COALESCE(balance, 0) * %1) >= ?")
                                    .arg(Money::minorUnitsPerUnit),
                                {amount.minorUnits(), simId, amount.minorUnits()}) > 0;
    });
}

// Recording a transaction leaves the SIM's balance alone; debitSim is a separate statement, so a
// caller that needs both to succeed or fail together must enclose them in one transaction.
qint64 LocalServiceModuleService::addTransaction(const ServiceTransaction& transaction) {
    return StoreErrors::wrap({}, [&transaction] { return loads.insertNewUnsent(transaction); });
}
