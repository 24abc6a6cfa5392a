/*
 * Converts one returned line between its row and the struct, and into the JSON object nested in
 * its return's body. The total is not held in the struct: toMap computes it through totalCost and
 * fromMap ignores the stored column, so a changed quantity or unit cost shows in the next row
 * written.
 */
#include "models/supplier_return_item.h"

#include "core/values/value_reader.h"
#include "models/row_values.h"

SupplierReturnItem SupplierReturnItem::fromMap(const QVariantMap& map) {
    SupplierReturnItem item;
    item.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    item.returnId = ValueReader::lenientOptionalInt(map.value(QStringLiteral("returnId")));
    item.productId = ValueReader::lenientInt(map.value(QStringLiteral("productId")));
    item.productName = ValueReader::anyText(map.value(QStringLiteral("productName"))).value_or(QString());
    item.quantity = static_cast<int>(ValueReader::lenientInt(map.value(QStringLiteral("quantity"))));
    item.unitCost = Money::fromDouble(ValueReader::lenientDouble(map.value(QStringLiteral("unitCost"))));
    return item;
}

// Multiplies as Money, and toMap turns only the result into a double: 3 pieces at 2.50 give 7.50,
// and a quantity of 0 gives 0.
Money SupplierReturnItem::totalCost() const {
    return unitCost.times(static_cast<qint64>(quantity));
}

QVariantMap SupplierReturnItem::toMap() const {
    QVariantMap map{{QStringLiteral("returnId"), RowValues::orNull(returnId)},
                    {QStringLiteral("productId"), productId},
                    {QStringLiteral("productName"), productName},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("unitCost"), unitCost.toDouble()},
                    {QStringLiteral("totalCost"), totalCost().toDouble()}};
    if (id) {
        map.insert(QStringLiteral("id"), *id);
    }
    return map;
}

// Leaves out returnId, since the line's place in the return's "items" array already ties it to its
// return, and the total, which follows from the two numbers sent.
QJsonObject SupplierReturnItem::toJson() const {
    return QJsonObject{{QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("unitCost"), unitCost.toDouble()}};
}
