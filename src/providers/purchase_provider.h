#pragma once

#include "models/csv_import_result.h"
#include "models/purchase.h"
#include "providers/searchable_list_state.h"
#include "providers/stock_change_pushes.h"
#include "providers/sync/keyed_rows.h"
#include "providers/sync/sync_report.h"
#include "providers/sync/synced_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The shop's purchases as the purchase list shows them: every purchase of the local store with its
// lines, the ones that pass the search text and the payment-status filter, a loading flag and the
// last failure. Purchases are written by the purchase dialog; this holder lists, deletes and sends
// them. On a computer whose table is empty it takes the server's purchases once (without lines).
//
// Sending rules: a purchase reaches the server under its supplier's server id (it waits while the
// supplier has none; the suppliers are pushed first then) and its lines under their products' server
// ids (it waits while a product stored here has none, as an order does, and such products are pushed
// first then; null for a product deleted since). It is marked synced only when the server
// confirmed it, together with the server id a create answered, and only when it was not changed while
// it travelled. The rows, their pull, deletion and push are a SyncedList: one push runs at a time, a
// second caller joins the running one. A load reads the purchases, their lines and their search keys
// on the database reader's thread; a purchase saved or deleted here patches its own row.
class PurchaseProvider : public SearchableListState {
    Q_OBJECT
public:
    using SupplierPush = std::function<QCoro::Task<SyncReport>()>;
    using SupplierLoad = std::function<QCoro::Task<void>()>;
    // What the search looks in: supplier name, reference and status in lower case.
    static QString searchKeyOf(const Purchase& purchase);
    using Rows = KeyedRows<Purchase, &PurchaseProvider::searchKeyOf>;

    explicit PurchaseProvider(QObject* parent = nullptr);

    // Opens the store.
    void init();
    // Reads every purchase; with an empty table, online and signed in, first reads the suppliers and
    // stores the server's purchases (those whose deletion is still queued here excepted), each under
    // the local id of its supplier, or waiting under the server's supplier id for a supplier not
    // stored here yet. Then pushes. A failure keeps the lists and sets errorMessage() to "Failed to
    // load purchases: " and the cause.
    QCoro::Task<void> loadPurchases();
    void setSearchQuery(const QString& text);
    void setPaymentStatusFilter(const QString& filter);
    // Reads one purchase again after it was saved and puts it in its place in the lists (first when
    // it is new, out when it is gone), without reading the others.
    void refreshPurchase(qint64 id);
    // A purchase the purchase dialog stored: its row is put in place, and the purchases are pushed
    // behind it (nothing waits for the server; a push already running takes it on its next round),
    // between the pushes of the products whose stock it changed and of its stock movements.
    void purchaseSaved(qint64 id);
    // By local id: deleted on the server at once when possible, else queued there; then locally with
    // its lines (the stock it raised stays). False with errorMessage() on a failure.
    QCoro::Task<bool> deletePurchase(qint64 id);
    // Sends every unsynced purchase; the purchases sent are read again for their badges. Raises a
    // failure to read them.
    QCoro::Task<SyncReport> syncUnsyncedPurchases();
    // Picks a CSV file and stores its purchases, unsynced (the CSV import). Does not reload; raises
    // the import's failures.
    QCoro::Task<CsvImportResult> importPurchasesFromCsv();
    // After an import: reads the purchases again, without waiting for the server, then pushes them
    // behind it as a saved purchase is pushed (nothing waits for that push).
    QCoro::Task<void> loadImported();

    // How the suppliers that purchases wait for are pushed (the supplier holder's push).
    void setSupplierPush(SupplierPush push) { _supplierPush = std::move(push); }
    // How the suppliers are read before the first-run pull of the purchases (the supplier holder's
    // load, which takes the server's suppliers into an empty table), so that the pulled bills land
    // under their suppliers.
    void setSupplierLoad(SupplierLoad load) { _supplierLoad = std::move(load); }
    // How the products and the stock movements a saved purchase changed are pushed (the product
    // holder's pushes); the products' push also goes before a push that finds a purchase waiting for
    // its products.
    void setStockPushes(StockChangePushes pushes) { _stockPushes = std::move(pushes); }

    const QList<Purchase>& purchases() const { return _rows->rows().rows(); }
    // The purchases that pass the search and the filter, in the order of purchases().
    QList<Purchase> filteredPurchases() const;
    int filteredCount() const { return static_cast<int>(_filtered.size()); }
    const Purchase& filteredAt(int row) const { return purchases().at(_filtered.at(row)); }
    bool isLoading() const { return _rows->isLoading(); }
    const std::optional<QString>& errorMessage() const { return _rows->error(); }
    QString searchQuery() const { return searchText(); }
    QString paymentStatusFilter() const { return filter(); }

    static constexpr const char* entity = "purchase";
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

private:
    void applyFilters();
    // The purchases' push, for the sends behind a saved purchase.
    QCoro::Task<void> pushPurchases();
    // Starts the push of the purchases between those of their products and of their stock movements,
    // without waiting for it.
    void pushBehind();

    SupplierPush _supplierPush;
    SupplierLoad _supplierLoad;
    StockChangePushes _stockPushes;
    SyncedList<Purchase, Rows>* _rows;
    // Positions in purchases() of the purchases that pass.
    QList<qsizetype> _filtered;
};
