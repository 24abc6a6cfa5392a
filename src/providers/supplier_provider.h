#pragma once

#include "models/csv_import_result.h"
#include "models/supplier.h"
#include "providers/searchable_list_state.h"
#include "providers/sync/keyed_rows.h"
#include "providers/sync/sync_report.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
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
// The rows, their pull, writes and push are a SyncedList (its sending rules: a supplier marked synced
// only when the server confirmed it with its id and it was not changed while it travelled, a create
// answered for a supplier deleted meanwhile queued for deletion on the server, one push at a time, a
// supplier whose own send is under way left to it). An update sends the row as stored. A load reads
// the register and its search keys on the database reader's thread; a write patches its own row.
class SupplierProvider : public SearchableListState {
    Q_OBJECT
public:
    // What the search looks in: first name, last name and e-mail in lower case.
    static QString searchKeyOf(const Supplier& supplier);
    using Rows = KeyedRows<Supplier, &SupplierProvider::searchKeyOf>;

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
    // Sends every unsynced supplier: a create for one without server id, an update for one with; the
    // suppliers sent are read again for their badges. Raises a failure to read them.
    QCoro::Task<SyncReport> syncUnsyncedSuppliers();
    // Picks a CSV file and stores its suppliers, unsynced (the CSV import). Does not reload; raises
    // the import's failures.
    QCoro::Task<CsvImportResult> importSuppliersFromCsv();

    const QList<Supplier>& suppliers() const { return _rows->rows().rows(); }
    const QList<Supplier>& filteredSuppliers() const { return _filtered; }
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& errorMessage() const { return _rows->error(); }
    QString searchQuery() const { return searchText(); }
    QString selectedStatus() const { return filter(); }

    static constexpr const char* entity = "supplier";
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

private:
    SyncedList<Supplier, Rows>* _rows;
    QList<Supplier> _filtered;
};
