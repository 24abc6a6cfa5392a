#pragma once

#include "models/generated_barcode.h"
#include "models/product.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <optional>
#include <utility>

// An unsent label row and what its product says about sending it: the server files labels under its
// own product ids, so a row waits until its product has one.
namespace SQLite {
class Database;
}

struct UnsentBarcode {
    GeneratedBarcode barcode;
    // Whether the product of the row is still stored here.
    bool productExists = false;
    // The server id of that product, once the server knows it.
    std::optional<qint64> productServerId;
};

// The barcode label rows (generated_barcodes) in the local database. One process-wide instance;
// every operation takes the shared connection afresh. Failures carry the database's own message.
class LocalBarcodeService {
public:
    static LocalBarcodeService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Most recently generated first.
    QList<GeneratedBarcode> getAllBarcodes();
    // The same on the connection given (the database reader's), read in one statement where that
    // holds up no write, else in slices of the table.
    QList<GeneratedBarcode> readAllBarcodes(SQLite::Database& db);
    // Insert or replace, all in one transaction: a record whose id matches a stored row overwrites
    // it, one without an id makes a new row. When one fails, none is stored.
    void addBarcodes(const QList<GeneratedBarcode>& barcodes);
    // Stores one new label row, not yet sent, under a new local id whatever its own; answers that id.
    qint64 addBarcode(const GeneratedBarcode& barcode);
    void deleteBarcode(qint64 id);
    QList<GeneratedBarcode> getUnsyncedBarcodes();
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);

    // The row with the id; nothing when there is none.
    std::optional<GeneratedBarcode> getBarcodeById(qint64 id);
    // The product's most recently generated label (of two generated at the same moment, the one stored
    // last); nothing when the product has none.
    std::optional<GeneratedBarcode> getLatestBarcodeForProduct(qint64 productId);
    // The stored products that have no label row and whose id is above afterId, in the products'
    // order, at most limit of them, each with what its label takes of it (id, name, SKU and sale
    // price; nothing else is read). Read on the connection given (the database reader's) in one
    // statement where that holds up no write, else in slices of the products table.
    QList<Product> readProductsWithoutLabel(SQLite::Database& db, qint64 afterId, int limit);
    // Stores the new label rows in one transaction, each only while its product is stored and has
    // no label yet (a product labelled or deleted meanwhile keeps what it has); answers how many were
    // stored. When one fails, none is stored.
    int addLabelsOfUnlabelled(const QList<GeneratedBarcode>& labels);
    // The unsent rows in the order they were stored, each with the state of its product; with an id,
    // only that row (when it is unsent).
    QList<UnsentBarcode> getUnsentBarcodesWithProducts(std::optional<qint64> barcodeId = std::nullopt);
    // The same for the unsent rows whose id lies from firstId to lastId.
    QList<UnsentBarcode> getUnsentBarcodesWithProductsBetween(qint64 firstId, qint64 lastId);
    // At most limit unsent rows whose id is above afterId, in the order they were stored, of those a
    // push takes now: the rows whose product the server knows, and those whose product was deleted
    // here. A row whose product has no server id yet is passed over.
    QList<GeneratedBarcode> getUnsentBarcodesToSend(qint64 afterId, int limit);
    // Gives each row its server id and marks it synced, all in one transaction. Answers the server ids
    // whose local row no longer exists (deleted while it was being sent).
    QList<qint64> markSynced(const QList<std::pair<qint64, qint64>>& localAndServerIds);

    // Writes the label sheet of the rows (one card per copy, see LabelSheet) as "barcodes_<ms>.pdf" in
    // the Downloads folder, or in Documents when there is no Downloads folder, on a worker thread.
    // Answers the file's path; nothing when the sheet could not be written ("PDF ERROR: " and the
    // cause are logged). A row whose value cannot be drawn gets a stand-in on its cards and a
    // "PDF ERROR: " line, and the sheet is written all the same.
    QCoro::Task<std::optional<QString>> generateBarcodePDF(QList<GeneratedBarcode> barcodes, int labelsPerRow,
                                                           QString paperSize, bool showPrice, bool showProductName,
                                                           bool showCompanyName);
    // The folder sheets are written to: Downloads, else the documents folder.
    static QString getDownloadPath();

    // The local product id of the first label row (oldest first) whose value is exactly the given
    // text; nothing when no label carries it.
    std::optional<qint64> productIdForBarcodeValue(const QString& barcodeValue);
    // The local product id of the first label row (oldest first) whose value contains the given text,
    // letter case ignored; nothing when none does or the text is empty. The text is compared as text
    // (never as a pattern), so "%" and "_" only find themselves. Every label is looked at: read on the
    // connection given (the database reader's), in one statement where that holds up no write, else
    // in slices of the table.
    std::optional<qint64> productIdForBarcodeFragment(SQLite::Database& db, const QString& fragment);

private:
    LocalBarcodeService() = default;
};
