/*
 * Turns an order into the figures a receipt prints. The amounts are copied field by field, the
 * lines are converted one by one, and the taxed goods are worked out on request from those two
 * parts.
 */
#include "models/receipt_data_models.h"

#include "models/order.h"
#include "models/sale_tax.h"

QList<ReceiptItem> ReceiptFigures::itemsOf(const QList<OrderLine>& items) {
    QList<ReceiptItem> lines;
    lines.reserve(items.size());
    for (const OrderLine& item : items) {
        ReceiptItem line;
        line.quantity = item.quantity();
        line.price = item.price();
        // A stored total wins, which keeps a line discount; without one, 3 at 150 gives 450.
        line.total = item.total().value_or(line.price.times(line.quantity));
        line.productName = item.productName();
        line.isService = item.type() == QLatin1String("service");
        line.transfer = item.transfer();
        lines.append(line);
    }
    return lines;
}

// The items list stays empty, so taxedGoods on this result finds no goods to add up.
ReceiptFigures ReceiptFigures::amountsOf(const Order& order) {
    ReceiptFigures figures;
    figures.subtotal = order.subtotal;
    figures.shipping = order.shipping;
    figures.tax = order.tax;
    figures.discount = order.discount;
    figures.roundoff = order.roundoff;
    figures.totalAmount = order.totalAmount;
    figures.cashReceived = order.cashReceived;
    figures.change = order.changeAmount;
    return figures;
}

ReceiptFigures ReceiptFigures::of(const Order& order) {
    ReceiptFigures figures = amountsOf(order);
    figures.items = itemsOf(order.items);
    return figures;
}

Money ReceiptFigures::taxedGoods() const {
    Money goods;
    for (const ReceiptItem& item : items) {
        if (!item.isService) {
            goods += item.total;
        }
    }
    return SaleTax::taxableGoods(goods, subtotal, discount);
}
