#pragma once

#include "models/product.h"

#include <QString>
#include <optional>

// What a purchase or return line is picked by: a product's id, name, SKU, stock and cost price, and
// nothing else (a picker holds every product of the shop).
struct ProductPick {
    std::optional<qint64> id;
    QString name;
    QString sku;
    qint64 quantity = 0;
    Money purchasePrice;

    static ProductPick of(const Product& product);
    // The product as a line takes it: these fields, the others empty.
    Product toProduct() const;
};
