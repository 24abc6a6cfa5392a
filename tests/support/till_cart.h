#pragma once

#include "core/values/money.h"
#include "models/product.h"
#include "providers/pos_provider.h"

#include <QStringList>
#include <functional>

namespace test_support {

// The cart as "name xquantity", in its order.
inline QStringList tillCartLines(const PosProvider& till) {
    QStringList lines;
    for (const CartItem& item : till.cartItems()) {
        lines << item.product.name + QStringLiteral(" x") + QString::number(item.quantity);
    }
    return lines;
}

// Tax on at the given rate; 0 leaves it off.
inline void setTillTax(PosProvider& till, double percent) {
    if (percent > 0) {
        Settings settings;
        settings.enableTax = true;
        settings.taxPercent = percent;
        till.setSettings(settings);
    }
}

// Fills the till's cart from lines written "price x quantity - line discount" (a catalogue product,
// made by storeProduct from the line's position and price) or "service title price" (a service line).
inline void fillTillCart(PosProvider& till, const QStringList& lines,
                         const std::function<Product(int index, Money price)>& storeProduct) {
    for (int index = 0; index < lines.size(); ++index) {
        const QStringList parts = lines.at(index).split(QLatin1Char(' '));
        if (parts.at(0) == QLatin1String("service")) {
            PosProvider::ServiceLine service;
            service.title = parts.at(1);
            service.price = *Money::parse(parts.at(2));
            till.addServiceToCart(service);
        } else {
            till.addToCart(storeProduct(index, *Money::parse(parts.at(0))));
            till.updateQuantity(index, parts.at(2).toLongLong());
            till.setLineDiscount(index, *Money::parse(parts.at(4)));
        }
    }
}

} // namespace test_support

using test_support::fillTillCart;
using test_support::tillCartLines;
using test_support::setTillTax;
