#pragma once

#include "models/csv_import_result.h"
#include "models/supplier.h"
#include "providers/push_gate.h"
#include "providers/searchable_list_state.h"
#include "providers/sync_report.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The shop's supplier register: every supplier of the local store (newest first), the ones that
// pass the search text and the status filter ("All", "Active", "Inactive"), and a loading flag.
// Adds, edits and deletes go to the local store first and to the account server at once when the
// machine is online and a user is signed in; what does not get there waits for the push. On a
// computer whose table is empty the server's suppliers are taken once (those whose deletion is still
// queued here excepted).
//
// Sending rules: a supplier is marked synced only when the server confirmed it, together with the
// server id a create answered (an answer without an integer "id" leaves it unsynced), and only when
// it was not changed while it travelled; a create answered for a supplier deleted meanwhile queues the
// server's copy for deletion. An update sends the row as stored. One push runs at a time (a second
// caller joins it), and a supplier whose own add or update send is under way is left to it.
class SupplierProvider : public SearchableListState {
    Q_OBJECT
public:
    explicit SupplierProvider(QObject* parent = nullptr);

    // Opens the store.
    void init();
    QCoro::Task<void> loadSuppliers();
    void filterSuppliers();
    void setSearchQuery(const QString& text);
    void setSelectedStatus(const QString& status);

    // Exact, case-sensitive. Raises the store's failure.
    bool emailExists(const QString& email);
    // A new supplier (no id). False when its e-mail (a non-empty one) is already stored, or with
    // errorMessage() when the store fails; a failed send still answers true.
    QCoro::Task<bool> addSupplier(Supplier supplier);
    // The supplier with its local id and its changes; its stored server id is kept. False with
    // errorMessage() when the store fails.
    QCoro::Task<bool> updateSupplier(Supplier supplier);
    // By local id; a supplier the server knows is deleted there at once or queued. False with
    // errorMessage() on a failure.
    QCoro::Task<bool> deleteSupplier(qint64 id);
    // Sends every unsynced supplier: a create for one without server id, an update for one with. Does
    // not reload. Raises a failure to read them.
    QCoro::Task<SyncReport> syncUnsyncedSuppliers();
    // Picks a CSV file and stores its suppliers, unsynced (the CSV import). Does not reload; raises
    // the import's failures.
    QCoro::Task<CsvImportResult> importSuppliersFromCsv();

    const QList<Supplier>& suppliers() const { return _suppliers; }
    const QList<Supplier>& filteredSuppliers() const { return _filtered; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    QString searchQuery() const { return searchText(); }
    QString selectedStatus() const { return filter(); }

    static constexpr const char* entity = "supplier";

private:
    QCoro::Task<SyncReport> pushUnsynced();
    // The create of a stored supplier; a failure is logged after the prefix.
    QCoro::Task<void> sendCreate(Supplier row, QString token, QString failurePrefix);
    QCoro::Task<void> sendUpdate(Supplier row, QString token, QString failurePrefix);
    static QString searchKeyOf(const Supplier& supplier);

    QList<Supplier> _suppliers;
    // Per supplier: first name, last name and e-mail in lower case.
    QStringList _searchKeys;
    QList<Supplier> _filtered;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    PushGate _push;
    // Local ids whose create or update is on its way to the server.
    QSet<qint64> _sending;
};
