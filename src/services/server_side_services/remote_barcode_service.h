#pragma once

#include "models/generated_barcode.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// One label row as the server receives it: the server files it under the server's id of its product
// (null when none is given).
struct BarcodeUpload {
    GeneratedBarcode barcode;
    std::optional<qint64> serverProductId;
};

// The account server's "/barcodes" resource. Every request sends the JSON content type.
class RemoteBarcodeService {
public:
    // Sends the rows as {"barcodes": [...]}, "productId" being the product's server id and "clientKey"
    // the row's key (a row sent again is not stored twice); only status
    // 201 succeeds, answering the server ids of the rows, position by position, exactly as sent back.
    // Raises "Server did not return IDs" for a 201 without "ids" and "Failed to bulk sync barcodes"
    // for any other status.
    static QCoro::Task<QList<qint64>> bulkCreateBarcodes(QList<BarcodeUpload> barcodes, QString token);
    // Raises "Failed to delete barcode".
    static QCoro::Task<bool> deleteBarcode(qint64 id, QString token);
};
