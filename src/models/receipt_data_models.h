#pragma once

#include "core/values/money.h"
#include "models/order_line.h"
#include "models/order_line_transfer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct Order;

// One printed receipt line: what was sold, how many, the unit price charged and the line total after
// the line discount; whether it was one of the till's services (never taxed), and a transfer's own
// amount and fee.
struct ReceiptItem {
    QString productName;
    qint64 quantity = 0;
    Money price;
    Money total;
    bool isService = false;
    std::optional<OrderLineTransfer> transfer = std::nullopt;

    bool operator==(const ReceiptItem&) const = default;
};

// The money of one sale, read from its order in one place: the receipt preview shows these figures
// and every printed receipt (the sale just placed, a stored order, a reprint) prints them. The
// amounts are the order's as it was charged; nothing is worked out again here.
struct ReceiptFigures {
    QList<ReceiptItem> items;
    Money subtotal; // the sum of the line totals, before the order discount
    Money shipping;
    Money tax; // the tax the sale was charged
    Money discount; // the order discount
    Money roundoff;
    Money totalAmount; // what the sale came to, as charged
    Money cashReceived;
    Money change;

    bool operator==(const ReceiptFigures&) const = default;

    // The order's amounts and its lines. Raises AppError when a line holds a value of the wrong kind.
    static ReceiptFigures of(const Order& order);
    // The order's amounts alone, without its lines; never raises.
    static ReceiptFigures amountsOf(const Order& order);
    // The order's lines as stored: the quantity cut to a whole number (1 when absent), the price (0
    // when absent), the total (quantity × price when absent), the name ("" when absent), whether the
    // line is a service, and a transfer's figures. A value of the wrong kind raises AppError.
    static QList<ReceiptItem> itemsOf(const QList<OrderLine>& items);

    // The goods the tax was charged on: the line totals of the lines that are not services, less
    // their share of the order discount (SaleTax).
    Money taxedGoods() const;
};

// One receipt's worth of sale data, from a stored order or from the sale just placed: who and when,
// and the sale's figures. The receipt prints what was charged: `figures.totalAmount` as stored and
// the tax only when the order itself carried tax.
struct OrderData {
    QString orderNumber;
    QDateTime date;
    QString customerName; // the renderer prints its own fallback for an empty name
    QString paymentMethod;
    ReceiptFigures figures;
};
