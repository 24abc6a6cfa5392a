#include "models/cart_item.h"

double CartItem::grossPrice() const {
    return customPrice.value_or(product.salePrice) * static_cast<double>(quantity);
}
