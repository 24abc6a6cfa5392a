/*
 * Cuts a product down to the five fields a picker needs and rebuilds one from them.
 */
#include "models/product_pick.h"

ProductPick ProductPick::of(const Product& product) {
    // The values go by position, in ProductPick's field order.
    return {product.id, product.name, product.sku, product.quantity, product.purchasePrice};
}

Product ProductPick::toProduct() const {
    Product product;
    product.id = id;
    product.name = name;
    product.sku = sku;
    product.quantity = quantity;
    product.purchasePrice = purchasePrice;
    return product;
}
