#pragma once

#include "models/order.h"
#include "services/order_service.h"

#include <QDateTime>
#include <QString>

namespace test_support {

// A completed sale of the user, stored now as the till stores it, for the figures of a shift.
inline void sellInShift(qint64 userId, double total, const QString& method) {
    static int number = 0;
    Order order;
    order.orderNumber = QStringLiteral("SHIFT-ORD-%1").arg(++number);
    order.userId = userId;
    order.subtotal = Money::fromDouble(total);
    order.totalAmount = Money::fromDouble(total);
    order.paymentMethod = method;
    order.status = QStringLiteral("completed");
    order.createdOn = QDateTime::currentDateTime();
    OrderService::instance().addOrder(order);
}

} // namespace test_support

using test_support::sellInShift;
