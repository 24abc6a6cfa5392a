#pragma once

#include "core/values/money.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class ValueSource;

// One barcode label definition of a product: the value and format of the barcode, the texts printed
// around it and how many labels to print.
struct GeneratedBarcode {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 productId = 0;
    QString productName;
    QString sku;
    QString barcodeValue;
    QString barcodeFormat = QStringLiteral("Code128");
    Money price;
    QString companyName;
    qint64 sequenceNumber = 0;
    qint64 quantity = 1;
    QString paperSize = QStringLiteral("A4");
    QString generatedAt;
    qint64 isSynced = 0;

    // All fourteen columns, the price as a REAL number; no id or server id is written as NULL.
    QVariantMap toMap() const;
    // The object sent to the server: every field but "id", "serverId" and "isSynced".
    QJsonObject toJson() const;

    // Reads a row strictly: every column but the two ids must hold a value of its kind.
    static GeneratedBarcode fromMap(const QVariantMap& map);
    static GeneratedBarcode fromSource(const ValueSource& source);
};
