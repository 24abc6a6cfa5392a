#include "models/supplier_return_item.h"

#include "core/values/money.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

SupplierReturnItem SupplierReturnItem::fromMap(const QVariantMap& map) {
    SupplierReturnItem item;
    item.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    item.returnId = ValueReader::lenientOptionalInt(map.value(QStringLiteral("returnId")));
    item.productId = ValueReader::lenientInt(map.value(QStringLiteral("productId")));
    item.productName = ValueReader::anyText(map.value(QStringLiteral("productName"))).value_or(QString());
    item.quantity = static_cast<int>(ValueReader::lenientInt(map.value(QStringLiteral("quantity"))));
    item.unitCost = ValueReader::lenientDouble(map.value(QStringLiteral("unitCost")));
    return item;
}

double SupplierReturnItem::totalCost() const {
    return Money::fromDouble(unitCost).times(qint64(quantity)).toDouble();
}

QVariantMap SupplierReturnItem::toMap() const {
    QVariantMap map{{QStringLiteral("returnId"), RowValues::orNull(returnId)},
                    {QStringLiteral("productId"), productId},
                    {QStringLiteral("productName"), productName},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("unitCost"), unitCost},
                    {QStringLiteral("totalCost"), totalCost()}};
    if (id) {
        map.insert(QStringLiteral("id"), *id);
    }
    return map;
}

QJsonObject SupplierReturnItem::toJson() const {
    return QJsonObject{{QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("unitCost"), unitCost}};
}
