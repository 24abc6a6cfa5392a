/*
 * Moves a GeneratedBarcode between its struct, its table row and the JSON sent to the server. Both
 * readers meet in fromSource, which takes each required column through requiredText or requiredInt
 * and stops at the first one that fails, so a caller gets a complete record or an exception.
 * Writing has two forms: toMap covers every column, while toJson leaves out the local bookkeeping.
 */
#include "models/generated_barcode.h"

#include "core/shell/app_error.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "models/row_values.h"

namespace {
// Each value is read from the source's cell (a row read straight from its statement); only a value of
// the wrong kind is read again as a QVariant, for the error that names it.
QString requiredText(const ValueSource& source, const QString& key) {
    // The cell is tried first because it spares building a QVariant. The move matters: *text names
    // an object inside the optional, so a plain return would copy the string.
    if (std::optional<QString> text = ValueReader::optionalText(source, key)) {
        return std::move(*text);
    }
    return ValueReader::requiredText(source.value(key), key);
}

// Tests whether a number is there, not its value, so a stored 0 is returned as 0 and does not
// reach the second read.
qint64 requiredInt(const ValueSource& source, const QString& key) {
    if (const std::optional<qint64> number = ValueReader::strictInt(source, key)) {
        return *number;
    }
    return ValueReader::requiredInt(source.value(key), key);
}
} // namespace

QVariantMap GeneratedBarcode::toMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("id"), RowValues::orNull(id));
    map.insert(QStringLiteral("serverId"), RowValues::orNull(serverId));
    map.insert(QStringLiteral("productId"), QVariant::fromValue<qlonglong>(productId));
    map.insert(QStringLiteral("productName"), productName);
    map.insert(QStringLiteral("sku"), sku);
    map.insert(QStringLiteral("barcodeValue"), barcodeValue);
    map.insert(QStringLiteral("barcodeFormat"), barcodeFormat);
    // Money leaves as a double here and in toJson, and fromSource turns it back with
    // Money::fromDouble.
    map.insert(QStringLiteral("price"), price.toDouble());
    map.insert(QStringLiteral("companyName"), companyName);
    map.insert(QStringLiteral("sequenceNumber"), QVariant::fromValue<qlonglong>(sequenceNumber));
    map.insert(QStringLiteral("quantity"), QVariant::fromValue<qlonglong>(quantity));
    map.insert(QStringLiteral("paperSize"), paperSize);
    map.insert(QStringLiteral("generatedAt"), generatedAt);
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    return map;
}

// Has to be kept in step with toMap by hand, since the two lists share no table.
QJsonObject GeneratedBarcode::toJson() const {
    return QJsonObject{{QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("sku"), sku},
                       {QStringLiteral("barcodeValue"), barcodeValue},
                       {QStringLiteral("barcodeFormat"), barcodeFormat},
                       {QStringLiteral("price"), price.toDouble()},
                       {QStringLiteral("companyName"), companyName},
                       {QStringLiteral("sequenceNumber"), sequenceNumber},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("paperSize"), paperSize},
                       {QStringLiteral("generatedAt"), generatedAt}};
}

// The temporary source lives until fromSource has returned, which is long enough because the
// result is a record of its own.
GeneratedBarcode GeneratedBarcode::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

GeneratedBarcode GeneratedBarcode::fromSource(const ValueSource& source) {
    GeneratedBarcode barcode;
    // The two ids may be empty: a label not yet stored has no id, and one without a server copy
    // has no serverId.
    barcode.id = ValueReader::strictInt(source, QStringLiteral("id"));
    barcode.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    barcode.productId = requiredInt(source, QStringLiteral("productId"));
    barcode.productName = requiredText(source, QStringLiteral("productName"));
    barcode.sku = requiredText(source, QStringLiteral("sku"));
    barcode.barcodeValue = requiredText(source, QStringLiteral("barcodeValue"));
    barcode.barcodeFormat = requiredText(source, QStringLiteral("barcodeFormat"));
    const auto price = ValueReader::strictDouble(source, QStringLiteral("price"));
    // Checks for presence, so a price of 0 passes and only a missing one raises the error. A
    // default of 0 would hide a damaged row behind a free product.
    if (!price) {
        throw AppError(QStringLiteral("Field \"price\" holds nothing where a number was expected"));
    }
    barcode.price = Money::fromDouble(*price);
    barcode.companyName = requiredText(source, QStringLiteral("companyName"));
    barcode.sequenceNumber = requiredInt(source, QStringLiteral("sequenceNumber"));
    barcode.quantity = requiredInt(source, QStringLiteral("quantity"));
    barcode.paperSize = requiredText(source, QStringLiteral("paperSize"));
    // Kept as the text it was stored as; it is not parsed, so its date format is not checked here.
    barcode.generatedAt = requiredText(source, QStringLiteral("generatedAt"));
    barcode.isSynced = requiredInt(source, QStringLiteral("isSynced"));
    return barcode;
}
