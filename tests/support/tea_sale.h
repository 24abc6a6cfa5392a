/*
 * Builds a finished one-line order in memory for tests, without storing it; different values of n
 * give different order numbers and product ids.
 */
#pragma once

#include "models/order.h"
#include "models/order_line.h"

#include <QJsonObject>

// A completed cash sale of one Tea at 100 whose product the server knows (id 9000 + n).
inline Order teaSale(int n) {
    Order order;
    order.orderNumber = QStringLiteral("ORD-%1").arg(n);
    // For n = 3 the order is ORD-3 and its line has product 9003, with total 100 = price 100 x
    // quantity 1.
    order.items = {OrderLine::fromJson(QJsonObject{{QStringLiteral("productId"), 9000 + n},
                                                   {QStringLiteral("productName"), QStringLiteral("Tea")},
                                                   {QStringLiteral("price"), 100.0},
                                                   {QStringLiteral("quantity"), 1},
                                                   {QStringLiteral("total"), 100.0},
                                                   {QStringLiteral("type"), QStringLiteral("product")}})};
    // Equal amounts mean the cash covers the sale exactly.
    order.subtotal = order.totalAmount = order.cashReceived = Money::fromWhole(100);
    order.paymentMethod = QStringLiteral("Cash");
    order.status = QStringLiteral("completed");
    return order;
}
