#include "models/cart_item.h"

Money CartItem::grossPrice() const {
    return customPrice.value_or(Money::fromDouble(product.salePrice)).times(quantity);
}
