#pragma once

#include "models/product.h"
#include "models/product_pick.h"
#include "services/database/sql_rows.h"

#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What the purchase import matches a line against: a product's id, SKU, name and purchase price.
struct ProductKey {
    qint64 id = 0;
    QString sku;
    QString name;
    double purchasePrice = 0;
};

// The catalogue's products in the local database, and the journal of stock movements that come from
// goods received and goods returned to suppliers. One process-wide instance; every operation takes
// the shared connection afresh and runs on the calling (interface) thread, except the whole-table
// reads given a connection, which run on that connection (the database reader's, on its thread).
class LocalProductService {
public:
    static LocalProductService& instance();

    // Makes sure the stock journal exists (the open of the database already does).
    void init();

    QList<Product> getAllProducts();
    QList<Product> getActiveProducts();
    // The same products handed to take one at a time as they are read, for a caller that keeps them
    // in a structure of its own (each is still fresh in memory when it arrives). What take raises
    // ends the read and is raised as a read failure. One statement where that holds up no write
    // (TableSlices::oneStatementHoldsNoWrite); elsewhere the table is read in slices (TableSlices), and
    // a product changed during the read may come as it was before the change.
    void forEachProduct(const std::function<void(Product&&)>& take);
    void forEachActiveProduct(const std::function<void(Product&&)>& take);
    // The same on the given connection.
    void forEachProduct(SQLite::Database& db, const std::function<void(Product&&)>& take);
    void forEachActiveProduct(SQLite::Database& db, const std::function<void(Product&&)>& take);
    // Every product, active or not, with only what a purchase or return line is picked by, read as
    // forEachProduct reads.
    void forEachPickable(SQLite::Database& db, const std::function<void(ProductPick&&)>& take);
    std::optional<Product> getProductById(qint64 id);
    // The product with exactly this SKU, for the scanner and the search of the till.
    std::optional<Product> getProductBySku(const QString& sku);
    // The product a scanned label names, in one query: that of the first label row (oldest first)
    // whose value is exactly the text, as LocalBarcodeService::productIdForBarcodeValue finds it.
    // Nothing when no label carries the value or its product is gone.
    std::optional<Product> getProductByBarcodeValue(const QString& barcodeValue);
    // Exact, case-sensitive.
    bool skuExists(const QString& sku);
    // Which of the SKUs are stored (exact, case-sensitive), asked in one query.
    QSet<QString> existingSkus(const QStringList& skus);
    // Stores the product as not yet synced; answers its local id. The SKU is not tested here (the
    // table refuses a duplicate).
    qint64 addProduct(const Product& product);
    // Stores new products one after another on the interface thread's connection, each as
    // addProduct does (and failing as it does), through one statement prepared for them all and
    // without a log line per product: for a run of thousands (the import), inside the caller's
    // transaction.
    class NewProducts {
    public:
        NewProducts();
        ~NewProducts();
        NewProducts(const NewProducts&) = delete;
        NewProducts& operator=(const NewProducts&) = delete;

        qint64 add(const Product& product);

    private:
        struct Insert;
        std::unique_ptr<Insert> _insert;
    };
    // Writes every column from the record but the server id, which stays as stored, and marks the row
    // as changed. Answers the number of rows changed (0 when the row is gone).
    int updateProduct(const Product& product);
    // Deletes the product and, in the same transaction, its unsent stock movements when the server
    // never had it; when it had, those movements keep its server id and go under it (and its queued
    // deletion waits for them).
    int deleteProduct(qint64 id);
    // A sale: lowers the stored stock by the quantity, never below 0, and marks the row as changed. No
    // stock movement is written. A product the server held as stored (sent, with its server id) keeps
    // that form first as its sale base. Answers the rows changed (0 for an unknown id).
    int decreaseForSale(qint64 id, qint64 quantity);
    // The product as the server holds it since sales here lowered its stock: the fields its update
    // sends, with the stock before the first of those sales, from then until the product is marked
    // sent or deleted. Nothing for a product not sold since it was sent (nor for one sold before it
    // was ever sent).
    std::optional<Product> saleBaseOf(qint64 id);
    // The stored rows of these ids, in no particular order; ids without a row are left out.
    QList<Product> getProductsByIds(const QList<qint64>& ids);
    // Adds the quantity to the stored stock in one statement. Raises "Restock failed: Product not
    // found" for an id with no row.
    int restockProduct(qint64 id, qint64 quantity);
    // What the low-stock view shows, read on the given connection (the database reader's): the
    // products at or below their alert level but above 0, those at exactly 0 (each list in the order
    // of the ids), and the distinct categories of all products in the order the table first holds
    // them. Where one statement holds up no write (TableSlices::oneStatementHoldsNoWrite) the lists
    // are found along the index of the stock and the categories read from their column alone; else
    // the whole table is read in one pass, in slices.
    struct StockLists {
        QList<Product> low;
        QList<Product> out;
        QStringList categories;
    };
    StockLists readStockLists(SQLite::Database& db);
    // Quantity at or below the alert level but above 0.
    QList<Product> getLowStockProducts();
    // Quantity exactly 0.
    QList<Product> getOutOfStockProducts();
    // The distinct categories of all products, in the order the table first holds them ("null" read
    // as empty, as Product reads it).
    QStringList getProductCategories();
    // Every product's key columns, in the table's order.
    QList<ProductKey> getProductKeys();
    QList<Product> getUnsyncedProducts();
    // At most limit unsent products whose local id is above afterId, by id: a page of a push.
    QList<Product> getUnsyncedProductsAfter(qint64 afterId, int limit);
    // Marks the product sent; its sale base goes.
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);
    // Stores the server's products (insert or replace on id and SKU) in one transaction: all or
    // none. A product that comes without a picture keeps the one chosen on this computer for the
    // same SKU or server id. Answers the row ids in input order.
    QList<qint64> bulkInsertProducts(const QList<Product>& products);

    // Stock journal. Rows travel as maps with the columns of stock_movements.
    void logStockMovement(qint64 productId, qint64 change, const QString& reason, std::optional<qint64> refId,
                          const QString& note);
    // Goods received: raises the stock and writes the journal row in one transaction. A quantity
    // not above 0, or a product that does not exist, changes nothing.
    void increaseStock(qint64 productId, qint64 quantity, const QString& note, std::optional<qint64> refId);
    // Goods returned: lowers the stock and writes the journal row in one transaction, only when the
    // stock covers the quantity. Answers whether the stock was lowered.
    bool decreaseStock(qint64 productId, qint64 quantity, const QString& note, std::optional<qint64> refId);
    // Newest first, at most 100.
    QList<RowMap> getStockMovements(qint64 productId);
    // Replaces the product's synced journal rows with the server's movements, in one transaction;
    // the product's unsynced rows are kept.
    void cacheServerStockMovements(qint64 productId, const QJsonArray& movements);
    // One movement of the server's list as a journal row without its product: "serverId" (the
    // server's "id"), "change", "reason", "refId", "note" and "createdAt" (its "movedAt", else its
    // "createdOn", else now), synced. Raises AppError when a value is of the wrong kind.
    static RowMap pulledStockMovement(const QJsonObject& movement);
    // Oldest first.
    QList<RowMap> getUnsyncedStockMovements();
    // At most `limit` unsynced rows whose id is above `afterId`, oldest first.
    QList<RowMap> getUnsyncedStockMovementsAfter(qint64 afterId, int limit);
    // One journal row by its local id.
    std::optional<RowMap> getStockMovementById(qint64 id);
    void markStockMovementSynced(qint64 id, qint64 serverId);
    // Whether the product has journal rows the server has not confirmed.
    bool hasUnsentStockMovements(qint64 productId);
    // The server id of the product of each unsent movement whose product was deleted here, by the
    // movement's local id.
    QHash<qint64, qint64> deletedProductServerIdsByMovement();
    // Whether unsent movements of a product deleted here still go under this server id.
    bool movementsWaitForDeletedProduct(qint64 productServerId);
    // Gives one journal row up.
    void dropStockMovement(qint64 id);

    // The number of stored products (COUNT(*)).
    qint64 countProducts();
    // The server id of every product the server has, by local id.
    QHash<qint64, qint64> productServerIdsByLocalId();

private:
    LocalProductService() = default;
    QHash<QString, QString> localImagePaths();
};
