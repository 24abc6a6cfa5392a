/*
 * Prices a cart line; a typed price counts even when zero.
 */
#include "models/cart_item.h"

Money CartItem::grossPrice() const {
    return customPrice.value_or(product.salePrice).times(quantity);
}
