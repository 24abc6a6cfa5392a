#pragma once

#include "models/sim.h"
#include "models/sim_package.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The shop's mobile-load stock: the SIMs it sells load from and the packages offered on them, as
// last read from the local store, with a loading flag and the last error text. Writes go to the
// local store first; when a token is stored they are sent to the account server at once (no network
// test), else left for the push. A write reports success once it is stored here: a send that fails
// is logged and the row waits, unsynced, for the next push.
//
// The SIMs and the packages are two SyncedLists: only one push of each runs at a time (a second caller
// joins it), and only one first-run pull: two loads of an empty table store the server's rows once.
// Deletions of rows the server knows go through PendingDeleteRule under the words "sim" and
// "sim_package". A package travels with its SIM's server id and waits until its SIM has one; a pulled
// package's SIM is found by that id. A SIM deleted here takes its packages that never reached the
// server with it, so that none waits for a SIM that will never have a server id.
//
// Log lines hold local ids, server ids and sync flags only.
class ServiceModuleProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* simEntity = "sim";
    static constexpr const char* packageEntity = "sim_package";

    explicit ServiceModuleProvider(QObject* parent = nullptr);

    // Opens the local store.
    QCoro::Task<void> init();
    // Reads the SIM list (by name); pulls the server's SIMs first when the table is empty.
    QCoro::Task<void> loadSims();
    // Reads the package list (by price); pulls when the table is empty; then pushes the packages.
    QCoro::Task<void> loadPackages();
    // Reads both lists from the local store again, without a server call (the till after a sale).
    // Answers false, with the error text set, when the store cannot be read.
    bool reloadFromStore();
    // Reads only these SIMs again (the till after a sale that debited them) and puts them in place in
    // the list; a SIM gone from the store leaves the list, one the list never held makes it read the
    // whole SIM list. Answers false, with the error text set, when the store cannot be read.
    bool refreshSims(const QList<qint64>& ids);

    const QList<Sim>& sims() const { return _sims->rows(); }
    const QList<SimPackage>& packages() const { return _packages->rows(); }
    bool isLoading() const { return _sims->isLoading() || _packages->isLoading(); }
    // The error text of the family that failed last.
    const std::optional<QString>& errorMessage() const { return _failedLast->error(); }
    // The families, for the synchronisation: their pushes and their counts of unsent rows.
    SyncedListBase& simRows() const { return *_sims; }
    SyncedListBase& packageRows() const { return *_packages; }

    // The packages offered on the SIM, in the list's order: its own and those linked to no SIM.
    QList<SimPackage> getPackagesForSim(qint64 simId) const;
    // getPackagesForSim for every SIM of the list, built in one pass over the packages.
    QHash<qint64, QList<SimPackage>> packagesBySim() const;
    std::optional<Sim> simById(qint64 id) const;
    std::optional<SimPackage> packageById(qint64 id) const;

    // Stores a new SIM whose balance is its load amount, sends it, reloads the SIMs.
    QCoro::Task<bool> addSim(QString name, std::optional<QString> number, Money loadAmount, Money margin,
                             Money salePrice);
    // Stores the SIM's name, number, amounts and margin over its row (keeping the row's server id when
    // the SIM brings none, and the balance as stored: the till lowers it), sends them, rereads the
    // SIMs. The number is written as given: none removes a stored one.
    QCoro::Task<bool> updateSim(Sim sim);
    // Stores a new package (simId none: offered on every SIM), then loads and pushes the packages.
    QCoro::Task<bool> addPackage(QString name, std::optional<qint64> simId, Money price);
    // Deletes a SIM of the list here and on the server, or queues the server's deletion; its packages
    // the server knows stay, those it never received are deleted with it. Reloads the SIMs and the
    // packages.
    QCoro::Task<bool> deleteSim(qint64 id);
    QCoro::Task<bool> deletePackage(qint64 id);

    // Pushes every unsynced SIM. A row the server refuses stays unsynced and the push goes on; a
    // request that gets no answer ends it. Never raises; sets no error text. When rows were marked,
    // the SIM list is read again and listeners told, so that the sync badges follow.
    QCoro::Task<void> syncSims();
    // The till debited SIMs: they are pushed now, behind the sale, which does not wait for the
    // server; a push already running takes them on its next round.
    void sendDebitedSims();
    // The same for packages.
    QCoro::Task<void> syncPackages();

signals:
    void changed();

private:
    SyncedList<Sim>* _sims;
    SyncedList<SimPackage>* _packages;
    SyncedListBase* _failedLast;
};
