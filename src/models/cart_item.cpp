#include "models/cart_item.h"

#include "core/values/money.h"

double CartItem::grossPrice() const {
    return Money::fromDouble(customPrice.value_or(product.salePrice)).times(quantity).toDouble();
}
