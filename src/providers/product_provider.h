#pragma once

#include "providers/product_search.h"
#include "models/csv_import_result.h"
#include "models/product.h"
#include "providers/sync/serial_run.h"
#include "providers/sync/synced_list.h"
#include "providers/till_rights.h"
#include "services/database/sql_rows.h"
#include "services/server_side_services/remote_product_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class SettingsProvider;
class ProductRows;
class StockMovementPush;

// The product catalogue: every product in memory with the view the products screen shows (the
// search text and the category and brand filters), the SKU of a new product, and every change made
// local first: written to the local store unsynced, then sent to the account server when the
// computer is online and signed in; what cannot be sent waits for syncUnsyncedProducts. It also reads
// one product's stock history and pushes the stock movement journal.
//
// The products are a SyncedList over the catalogue's search list. loadProducts reads the whole table;
// every other write re-reads only its own row and patches it in the list and the view (the *Row*
// signals), so a change never reloads 100,000 products. A write creates its product on the server only
// when it adds it (an edit or a restock of a product the server lacks leaves it to the push). One push
// of products and one of stock movements run at a time; a push asked for while one runs joins it. A
// row is marked synced only when the server confirmed it with its id stored, and stays unsynced when
// it was changed here while its send was on the way.
//
// Operations with a truth value never raise: a failure ends in error() and false, or in the log.
// init, generateSku and the local reads of getStockHistory and the pushes raise store failures.
class ProductProvider : public QObject {
    Q_OBJECT
public:
    // The word of product deletions in the queue of deletions the server has not received.
    static constexpr const char* pendingDeleteEntity = "product";
    static constexpr const char* allFilter = "All";

    explicit ProductProvider(SettingsProvider* settings, QObject* parent = nullptr);

    // The root links the holder to the settings again whenever they change; no notification follows.
    void setSettingsProvider(SettingsProvider* settings);
    SettingsProvider* settingsProvider() const;

    // Every product as last loaded, in the store's order (or the server's after a first-run pull).
    const QList<Product>& allProducts() const;
    // The view: the products that pass the search and the two filters, in the order of allProducts.
    int filteredCount() const { return static_cast<int>(_filtered.size()); }
    const Product& filteredAt(int row) const;
    QList<Product> filteredProducts() const;
    // The product with the local id in allProducts, or of exactly this SKU.
    std::optional<Product> productWithId(qint64 id) const;
    std::optional<Product> productWithSku(const QString& sku) const;

    const QString& searchQuery() const { return _searchQuery; }
    QString searchText() const { return _searchQuery; }
    const QString& categoryFilter() const { return _categoryFilter; }
    const QString& brandFilter() const { return _brandFilter; }
    bool isLoading() const;
    // Whether the view waits for the matches of the search text: a search that looks at more than
    // ProductSearch::nearbyLimit products runs on the database reader's thread, and the view keeps
    // what it showed until its matches are in (a later search, filter or load replaces it).
    bool isSearching() const { return _searching; }
    bool isExporting() const { return _isExporting; }
    const std::optional<QString>& error() const;
    bool isPushing() const;
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const;

    // Readies the local store.
    void init();
    // Reads every product, on the database reader's thread (the search keys are made there too), and
    // puts the list in place in one step when the read is done. When none is stored and the computer
    // is online and signed in, the server's list is stored as synced and shown, leaving out products
    // whose deletion still waits to reach the server. A load started later replaces this one: only
    // the last one started sets the list. A product added, changed or deleted here while it read is
    // patched again when it ends. A failure keeps the lists and sets error(); nothing is raised.
    QCoro::Task<void> loadProducts();

    // Each shows the view for its value at once, or, when the search looks at more than
    // ProductSearch::nearbyLimit products, once it has run on the database reader (isSearching).
    void setSearchQuery(const QString& query);
    void setCategoryFilter(const QString& category);
    void setBrandFilter(const QString& brand);
    // "All", then each distinct category (brand) of allProducts in order of first appearance; kept
    // until the list changes.
    const QStringList& getCategories();
    const QStringList& getBrands();

    // A SKU for a new product of this name (nothing stored): the company prefix, up to three letters
    // of the name and the number of stored products plus one; see ProductFormRules.
    QString generateSku(const QString& name = QString());

    // True when stored locally; "SKU already exists" or "Failed to add product: " and the cause.
    QCoro::Task<bool> addProduct(Product product);
    // The fields as given, the server link and creation time as stored. "Product not found", "SKU
    // already exists" (a changed SKU held by another product) or "Failed to update product: ".
    QCoro::Task<bool> updateProduct(Product product);
    // Deleted here, and on the server at once or through the queue of deletions. An id without a row
    // still gives true.
    QCoro::Task<bool> deleteProduct(qint64 id);
    // Adds to the stored quantity (no stock movement). "Restock failed: " and the cause.
    QCoro::Task<bool> restockProduct(qint64 id, qint64 quantity);
    // The product's stock movements, newest first, at most 100; refreshed from the server first when
    // the product is there and the computer is online and signed in.
    QCoro::Task<QList<RowMap>> getStockHistory(Product product);
    // Exports the view, or every product when the view is empty. "No products to export", "Failed to
    // export CSV file" or "Export error: " and the cause.
    QCoro::Task<bool> exportProductsToCSV();
    // Picks a CSV file and stores its products, unsynced (the CSV import). Raises "Import failed: "
    // and the cause.
    QCoro::Task<CsvImportResult> importProductsFromCsv();

    // Sends every unsynced product: a create for one without a server id, else an update. Neither
    // sets error() nor notifies. What the server would refuse the signed-in account (setPermissionTest)
    // is not sent: it waits for an account that may send it (productsWaitingForRights).
    QCoro::Task<void> syncUnsyncedProducts();
    // The signed-in account's rights, asked before a product is sent. A new product needs "products"
    // add; a changed one "products" edit, or the right to sell ("sales" add) when its only change is
    // the stock that sales here lowered since the server took it (the server takes that much from
    // a till account). A stock movement needs "products" edit. A holder made without a test sends
    // everything.
    void setPermissionTest(TillRights::PermissionTest test);
    // The names of the products that the last push of products, or of stock movements, left unsent
    // for want of the right (the product itself or its movements), each once, in the order of their
    // local ids; a product sent since is not among them.
    QStringList productsWaitingForRights() const;
    // Sends the unsynced stock movements whose product (and, for a purchase or a supplier return,
    // whose purchase or return) the server has, in one request; those the signed-in account may not
    // send wait (productsWaitingForRights).
    QCoro::Task<void> syncUnsyncedStockMovements();
    // The stock movements' push (StockMovementPush), for the synchronisation.
    SyncedListBase& stockMovementRows() const;

signals:
    void changed();
    // The view is about to be / was replaced as a whole (a load, a filter).
    void filteredAboutToReset();
    void filteredReset();
    // One row of the view is about to be inserted / was inserted, at this position of the view.
    void filteredRowAboutToBeInserted(int row);
    void filteredRowInserted(int row);
    void filteredRowAboutToBeRemoved(int row);
    void filteredRowRemoved(int row);
    // The product shown at this row of the view changed in place.
    void filteredRowChanged(int row);
    // A push (of products or of stock movements) ended.
    void pushFinished();

private:
    // Rebuilds the view from the search and the filters and tells it, at once or once a long search
    // has run on the reader.
    void _applyFilters();
    QCoro::Task<void> _filterAway(quint64 asked);
    void _rebuildFiltered();
    // The view: the matches of the lowered text that pass the two filters.
    void _showFiltered(const QString& loweredQuery, const QList<int>& matches);
    bool _passes(const Product& product, const QString& loweredQuery) const;
    void _fail(const QString& message);
    // Puts the stored row of the id in the list in place of the one held (appending a new one) or
    // takes it out when it is gone, and updates the view by that one row.
    void _patchRow(qint64 id);
    void _forgetNames();
    // The rows were read again: the view from scratch.
    void _rowsReplaced();
    ProductSearch& _search() const;

    QPointer<SettingsProvider> _settings;
    ProductRows* _rows;
    StockMovementPush* _movementPush;
    QList<int> _filtered; // positions in allProducts, ascending
    QString _searchQuery;
    QString _shownQuery;     // lowered: the search the view shows the matches of
    quint64 _filterAsks = 0; // a search's matches are shown only while no later ask came
    bool _searching = false;
    QString _categoryFilter = QString::fromLatin1(allFilter);
    QString _brandFilter = QString::fromLatin1(allFilter);
    bool _isExporting = false;

    std::optional<QStringList> _categories;
    std::optional<QStringList> _brands;
};
