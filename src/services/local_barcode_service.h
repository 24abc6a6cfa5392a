#pragma once

#include "models/generated_barcode.h"

#include <QList>
#include <optional>

// The barcode label rows (generated_barcodes) in the local database. One process-wide instance;
// every operation takes the shared connection afresh. Failures carry the database's own message.
class LocalBarcodeService {
public:
    static LocalBarcodeService& instance();

    // Opens the database if it is not open yet.
    void init();

    // Most recently generated first.
    QList<GeneratedBarcode> getAllBarcodes();
    // Insert or replace, all in one transaction: a record whose id matches a stored row overwrites
    // it, one without an id makes a new row. When one fails, none is stored.
    void addBarcodes(const QList<GeneratedBarcode>& barcodes);
    void deleteBarcode(qint64 id);
    QList<GeneratedBarcode> getUnsyncedBarcodes();
    void updateSyncStatus(qint64 id);
    void updateServerId(qint64 id, qint64 serverId);

    // The local product id of the first label row (oldest first) whose value is exactly the given
    // text; nothing when no label carries it.
    std::optional<qint64> productIdForBarcodeValue(const QString& barcodeValue);

private:
    LocalBarcodeService() = default;
};
