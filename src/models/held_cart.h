#pragma once

#include "models/cart_item.h"
#include "models/customer.h"

#include <QList>
#include <QString>
#include <optional>

// A sale parked at the till, as the JSON text of a held_carts row keeps it: the lines with their
// products as they were (service lines with their SIM, package, account, transfer amount and fee), the
// customer, the order discount, the shipping and the payment method. The tax, the round-off, the cash
// received and the change are not kept: the till works them out again when the sale is taken up.
struct HeldCart {
    QList<CartItem> items;
    std::optional<Customer> customer;
    Money discount;
    Money shipping;
    QString paymentMethod = QStringLiteral("Cash");

    // {"items": [...], "customer": {...} or null, "discount", "shipping", "paymentMethod"}.
    QString toJson() const;
    // Reads what toJson wrote. A missing or null amount is 0, a missing payment method "Cash", a
    // missing quantity 1 (a fraction is cut off). Text that is not a JSON object, a value of the wrong
    // kind or a product or customer its reader refuses raises AppError.
    static HeldCart fromJson(const QString& json);
};
