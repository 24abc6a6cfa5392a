/*
 * Moves one purchase line between a variant map and the typed record, and writes a reduced JSON
 * form of it for the server. fromMap and toMap use the same eleven keys, so a row written by one
 * can be read by the other. Amounts are Money in the record and plain doubles in either written
 * form.
 */
#include "models/purchase_item.h"

#include "core/values/value_reader.h"
#include "models/row_values.h"

PurchaseItem PurchaseItem::fromMap(const QVariantMap& map) {
    PurchaseItem item;
    item.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    item.purchaseId =
        ValueReader::strictInt(map.value(QStringLiteral("purchaseId")), QStringLiteral("purchaseId"));
    // productId is a plain integer here, so a line without one reads as 0 and toMap writes that 0
    // back, not NULL.
    item.productId =
        ValueReader::strictInt(map.value(QStringLiteral("productId")), QStringLiteral("productId"))
            .value_or(0);
    item.productName =
        ValueReader::text(map.value(QStringLiteral("productName")), QStringLiteral("productName"));
    item.quantity = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("quantity")), QStringLiteral("quantity"))
            .value_or(0));
    item.purchasePrice =
        Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("purchasePrice")));
    item.discount = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("discount")));
    // A rate, not an amount, so it stays a double and skips the Money conversion used around it.
    item.taxPercentage = ValueReader::strictDoubleOrZero(map, QStringLiteral("taxPercentage"));
    item.taxAmount = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("taxAmount")));
    // Unit and total cost are taken as stored, never worked out from quantity and price; code that
    // changes the quantity has to set them too.
    item.unitCost = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("unitCost")));
    item.totalCost = Money::fromDouble(ValueReader::strictDoubleOrZero(map, QStringLiteral("totalCost")));
    return item;
}

// Only the two ids can be NULL; the other columns have a value even on a default line.
QVariantMap PurchaseItem::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("purchaseId"), RowValues::orNull(purchaseId)},
                       {QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("purchasePrice"), purchasePrice.toDouble()},
                       {QStringLiteral("discount"), discount.toDouble()},
                       {QStringLiteral("taxPercentage"), taxPercentage},
                       {QStringLiteral("taxAmount"), taxAmount.toDouble()},
                       {QStringLiteral("unitCost"), unitCost.toDouble()},
                       {QStringLiteral("totalCost"), totalCost.toDouble()}};
}

// productId goes out exactly as this record holds it, without translation to a server id.
QJsonObject PurchaseItem::toJson() const {
    return QJsonObject{{QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("purchasePrice"), purchasePrice.toDouble()},
                       {QStringLiteral("discount"), discount.toDouble()},
                       {QStringLiteral("taxPercentage"), taxPercentage},
                       {QStringLiteral("taxAmount"), taxAmount.toDouble()},
                       {QStringLiteral("unitCost"), unitCost.toDouble()},
                       {QStringLiteral("totalCost"), totalCost.toDouble()}};
}
