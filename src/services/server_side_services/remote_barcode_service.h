#pragma once

#include "models/generated_barcode.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The account server's "/barcodes" resource. Every request sends the JSON content type.
class RemoteBarcodeService {
public:
    // Sends the rows as {"barcodes": [...]}; only status 201 succeeds, answering the server ids of the
    // rows, position by position, exactly as sent back. Raises "Server did not return IDs" for a 201
    // without "ids" and "Failed to bulk sync barcodes" for any other status.
    static QCoro::Task<QList<qint64>> bulkCreateBarcodes(QList<GeneratedBarcode> barcodes, QString token);
    // Raises "Failed to delete barcode".
    static QCoro::Task<bool> deleteBarcode(qint64 id, QString token);
};
