#include "models/purchase_item.h"

#include "core/value_reader.h"
#include "models/row_values.h"

namespace {
double real(const QVariantMap& map, const char* key) {
    const QString field = QString::fromLatin1(key);
    return ValueReader::strictDouble(map.value(field), field).value_or(0.0);
}
} // namespace

PurchaseItem PurchaseItem::fromMap(const QVariantMap& map) {
    PurchaseItem item;
    item.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    item.purchaseId =
        ValueReader::strictInt(map.value(QStringLiteral("purchaseId")), QStringLiteral("purchaseId"));
    item.productId =
        ValueReader::strictInt(map.value(QStringLiteral("productId")), QStringLiteral("productId"))
            .value_or(0);
    item.productName =
        ValueReader::text(map.value(QStringLiteral("productName")), QStringLiteral("productName"));
    item.quantity = static_cast<int>(
        ValueReader::strictInt(map.value(QStringLiteral("quantity")), QStringLiteral("quantity"))
            .value_or(0));
    item.purchasePrice = real(map, "purchasePrice");
    item.discount = real(map, "discount");
    item.taxPercentage = real(map, "taxPercentage");
    item.taxAmount = real(map, "taxAmount");
    item.unitCost = real(map, "unitCost");
    item.totalCost = real(map, "totalCost");
    return item;
}

QVariantMap PurchaseItem::toMap() const {
    return QVariantMap{{QStringLiteral("id"), RowValues::orNull(id)},
                       {QStringLiteral("purchaseId"), RowValues::orNull(purchaseId)},
                       {QStringLiteral("productId"), productId},
                       {QStringLiteral("productName"), productName},
                       {QStringLiteral("quantity"), quantity},
                       {QStringLiteral("purchasePrice"), purchasePrice},
                       {QStringLiteral("discount"), discount},
                       {QStringLiteral("taxPercentage"), taxPercentage},
                       {QStringLiteral("taxAmount"), taxAmount},
                       {QStringLiteral("unitCost"), unitCost},
                       {QStringLiteral("totalCost"), totalCost}};
}

QJsonObject PurchaseItem::toJson() const {
    return QJsonObject{
        {QStringLiteral("productId"), productId}, {QStringLiteral("productName"), productName},
        {QStringLiteral("quantity"), quantity},   {QStringLiteral("purchasePrice"), purchasePrice},
        {QStringLiteral("discount"), discount},   {QStringLiteral("taxPercentage"), taxPercentage},
        {QStringLiteral("taxAmount"), taxAmount}, {QStringLiteral("unitCost"), unitCost},
        {QStringLiteral("totalCost"), totalCost}};
}
