#include "models/receipt_data_models.h"

#include "core/values/value_reader.h"
#include "models/order.h"
#include "models/sale_tax.h"

QList<ReceiptItem> ReceiptFigures::itemsOf(const QList<QVariantMap>& items) {
    QList<ReceiptItem> lines;
    lines.reserve(items.size());
    for (const QVariantMap& item : items) {
        ReceiptItem line;
        line.quantity =
            ValueReader::strictInt(item.value(QStringLiteral("quantity")), QStringLiteral("quantity")).value_or(1);
        line.price = Money::fromDouble(ValueReader::strictDoubleOrZero(item, QStringLiteral("price")));
        const std::optional<double> total =
            ValueReader::strictDouble(item.value(QStringLiteral("total")), QStringLiteral("total"));
        line.total = total ? Money::fromDouble(*total) : line.price.times(line.quantity);
        line.productName =
            ValueReader::text(item.value(QStringLiteral("productName")), QStringLiteral("productName"));
        line.isService = ValueReader::text(item.value(QStringLiteral("type")), QStringLiteral("type")) ==
                         QLatin1String("service");
        line.transfer = OrderLineTransfer::readFrom(item);
        lines.append(line);
    }
    return lines;
}

ReceiptFigures ReceiptFigures::amountsOf(const Order& order) {
    ReceiptFigures figures;
    figures.subtotal = Money::fromDouble(order.subtotal);
    figures.shipping = Money::fromDouble(order.shipping);
    figures.tax = Money::fromDouble(order.tax);
    figures.discount = Money::fromDouble(order.discount);
    figures.roundoff = Money::fromDouble(order.roundoff);
    figures.totalAmount = Money::fromDouble(order.totalAmount);
    figures.cashReceived = Money::fromDouble(order.cashReceived);
    figures.change = Money::fromDouble(order.changeAmount);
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
