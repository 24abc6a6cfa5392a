#pragma once

#include "models/product.h"

#include <QString>

namespace test_support {

// A product as its form fills it, not stored yet: its SKU is its name in capitals with dashes for the
// blanks, 10 in stock, bought at 80 and sold at 100.
inline Product newShopProduct(const QString& name) {
    Product product;
    product.name = name;
    product.sku = name.toUpper().replace(QLatin1Char(' '), QLatin1Char('-'));
    product.category = QStringLiteral("Tea");
    product.brand = QStringLiteral("House");
    product.purchasePrice = Money::fromWhole(80);
    product.salePrice = Money::fromWhole(100);
    product.unit = QStringLiteral("pcs");
    product.quantity = 10;
    product.productType = QStringLiteral("standard");
    product.status = 1;
    return product;
}

} // namespace test_support
