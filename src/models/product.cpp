#include "models/product.h"

#include "core/value_reader.h"
#include "core/value_source.h"

double Product::finalMargin() const {
    return margin.value_or(salePrice - purchasePrice);
}

QVariantMap Product::toMap() const {
    auto optionalInt = [](const std::optional<qint64>& value) {
        return value ? QVariant::fromValue<qlonglong>(*value) : QVariant();
    };
    QVariantMap map;
    map.insert(QStringLiteral("id"), optionalInt(id));
    map.insert(QStringLiteral("serverId"), optionalInt(serverId));
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("sku"), sku);
    map.insert(QStringLiteral("category"), category);
    map.insert(QStringLiteral("brand"), brand);
    map.insert(QStringLiteral("purchasePrice"), purchasePrice);
    map.insert(QStringLiteral("salePrice"), salePrice);
    map.insert(QStringLiteral("margin"), finalMargin());
    map.insert(QStringLiteral("unit"), unit);
    map.insert(QStringLiteral("quantity"), QVariant::fromValue<qlonglong>(quantity));
    map.insert(QStringLiteral("createdBy"), createdBy);
    map.insert(QStringLiteral("description"), description.value_or(QString()));
    map.insert(QStringLiteral("discountValue"), discountValue.value_or(0.0));
    map.insert(QStringLiteral("quantityAlert"), QVariant::fromValue<qlonglong>(quantityAlert));
    map.insert(QStringLiteral("productType"), productType);
    map.insert(QStringLiteral("status"), QVariant::fromValue<qlonglong>(status));
    map.insert(QStringLiteral("imagePath"), imagePath ? QVariant(*imagePath) : QVariant());
    map.insert(QStringLiteral("createdOn"), ValueReader::lenientDateTimeText(createdOn));
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    return map;
}

Product Product::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

Product Product::fromSource(const ValueSource& source) {
    Product product;
    product.id = ValueReader::strictInt(source, QStringLiteral("id"));
    product.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    product.name = ValueReader::text(source, QStringLiteral("name"));
    product.sku = ValueReader::text(source, QStringLiteral("sku"));
    product.category = ValueReader::text(source, QStringLiteral("category"));
    product.brand = ValueReader::text(source, QStringLiteral("brand"));
    product.purchasePrice = ValueReader::lenientDouble(source, QStringLiteral("purchasePrice"));
    product.salePrice = ValueReader::lenientDouble(source, QStringLiteral("salePrice"));
    if (product.salePrice == 0) {
        // Server objects carry the selling price under "price".
        product.salePrice = ValueReader::lenientDouble(source, QStringLiteral("price"));
    }
    product.margin = ValueReader::lenientOptionalDouble(source, QStringLiteral("margin"));
    product.unit = ValueReader::text(source, QStringLiteral("unit"));
    product.quantity = ValueReader::lenientInt(source, QStringLiteral("quantity"));
    product.createdBy = ValueReader::text(source, QStringLiteral("createdBy"));
    product.description = ValueReader::optionalText(source, QStringLiteral("description"));
    product.discountValue = ValueReader::lenientOptionalDouble(source, QStringLiteral("discountValue"));
    product.quantityAlert = ValueReader::lenientInt(source, QStringLiteral("quantityAlert"));
    product.productType = ValueReader::text(source, QStringLiteral("productType"), QStringLiteral("product"));
    product.status = ValueReader::lenientInt(source, QStringLiteral("status"));
    product.imagePath = ValueReader::optionalText(source, QStringLiteral("imagePath"));
    product.createdOn = ValueReader::lenientDateTimeText(source, QStringLiteral("createdOn"));
    product.isSynced = ValueReader::lenientInt(source, QStringLiteral("isSynced"));
    return product;
}
