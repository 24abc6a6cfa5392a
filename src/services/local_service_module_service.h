#pragma once

#include "core/values/money.h"
#include "models/service_transaction.h"
#include "models/sim.h"
#include "models/sim_package.h"

#include <QList>
#include <optional>

// The shop's SIMs, their packages and the load sold from them ("sims", "sim_packages",
// "service_transactions"). Database failures reach the caller with the database's own message.
namespace SQLite {
class Database;
}

class LocalServiceModuleService {
public:
    static LocalServiceModuleService& instance();

    // Opens the database, so that the first real call does not have to.
    void init();

    QList<Sim> getAllSims();      // ordered by name

    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).

    QList<Sim> readAllSims(SQLite::Database& db);
    QList<Sim> getUnsyncedSims(); // isSynced = 0
    std::optional<Sim> getSimById(qint64 id);
    qint64 addSim(const Sim& sim); // stored unsynced; answers the new id
    // Stores the SIM under its id, unsynced. A SIM without a server id keeps the stored one, so a
    // freshly built record (the till's, with a lowered balance) never clears it. Raises when the SIM
    // has no id; answers 0 when no row has it.
    int updateSim(const Sim& sim);
    // Deletes the SIM together with its packages that never reached the server (they name a SIM
    // the server could never be given), in one transaction; its packages the server knows stay.
    int deleteSim(qint64 id);
    void updateSimSyncStatus(qint64 id, int isSynced);
    void updateSimServerId(qint64 id, qint64 serverId);
    // The server took the SIM as sent: stores the server id it answered (when given) and marks the
    // row synced unless it changed while the send was in flight. Answers whether it was marked.
    bool markSimSent(const Sim& sent, std::optional<qint64> serverId);
    // The first-run pulls: every SIM or package as a new synced row (the server id kept, a new local
    // id), in one transaction; a row that fails undoes the whole pull and raises.
    void insertFullSims(const QList<Sim>& sims);

    QList<SimPackage> getAllPackages(); // ordered by price

    // The same on the connection given (the database reader's), read whole (OrderedSlices::read).

    QList<SimPackage> readAllPackages(SQLite::Database& db);
    QList<SimPackage> getUnsyncedPackages();
    std::optional<SimPackage> getPackageById(qint64 id);
    qint64 addPackage(const SimPackage& package);
    int deletePackage(qint64 id);
    // The packages that never reached the server and whose SIM is gone (left so by an earlier
    // version, which kept them when their SIM was deleted): deleted. Answers how many.
    int deleteUnsentPackagesOfDeletedSims();
    void updatePackageSyncStatus(qint64 id);
    void updatePackageServerId(qint64 id, qint64 serverId);
    // As markSimSent, for a package.
    bool markPackageSent(const SimPackage& sent, std::optional<qint64> serverId);
    void insertFullPackages(const QList<SimPackage>& packages);

    // Lowers the SIM's balance by the amount and marks it as changed, only when the balance covers the
    // amount (both taken in whole minor units); the test and the write are one statement. Answers
    // whether the SIM was debited: false when it does not exist or its balance is short.
    bool debitSim(qint64 simId, Money amount);

    // Records one load sold from a SIM; answers the new id.
    qint64 addTransaction(const ServiceTransaction& transaction);

private:
    LocalServiceModuleService() = default;
};
