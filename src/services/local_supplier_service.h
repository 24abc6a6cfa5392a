#pragma once

#include "models/supplier.h"

#include <QList>
#include <optional>

// The shop's suppliers ("suppliers"). Failures are raised as the operation's words followed by the
// cause ("Get suppliers failed: ..."). An empty e-mail is stored as NULL, so that any number of
// suppliers may have none; it reads back as the empty text.
namespace SQLite {
class Database;
}

class LocalSupplierService {
public:
    static LocalSupplierService& instance();

    void init();

    QList<Supplier> getAllSuppliers(); // newest first
    // The same on the connection given (the database reader's), read in one query where that holds
    // up no write, else in slices of the table.
    QList<Supplier> readAllSuppliers(SQLite::Database& db);
    std::optional<Supplier> getSupplierById(qint64 id);
    qint64 addSupplier(const Supplier& supplier);
    // Stores the supplier under its id, unsynced; a server id already stored is kept.
    int updateSupplier(const Supplier& supplier);
    int deleteSupplier(qint64 id);
    // Exact, case-sensitive comparison.
    bool emailExists(const QString& email);
    QList<Supplier> getUnsyncedSuppliers();
    int countUnsyncedSuppliers();
    int countSuppliers();
    void updateSyncStatus(qint64 id);
    enum class SyncMark { synced, changed, gone };
    // The server confirmed the supplier as it was sent: when the row still holds exactly that, it is
    // marked synced together with the server id (when one is given) and synced is answered. A row
    // changed meanwhile keeps its unsynced mark and only takes the server id (changed); a deleted
    // one answers gone. Raises "Update sync status failed: " and the cause.
    // A server id stored here puts the bills pulled before their supplier under it (BillSuppliers).
    SyncMark markSyncedIfUnchanged(const Supplier& sent, std::optional<qint64> serverId = std::nullopt);
    // The same for the server id stored by this.
    void updateServerId(qint64 id, qint64 serverId);
    // The first-run pull, in one transaction: a pulled supplier whose e-mail is stored replaces that
    // row, and one without a picture takes the picture stored under its e-mail or server id; the bills
    // pulled before their supplier go under it. Any failure is logged and raised, and leaves the
    // tables as they were.
    void insertFullSuppliers(const QList<Supplier>& suppliers);

private:
    LocalSupplierService() = default;
};
