#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One printed receipt line: what was sold, how many, the unit price charged and the line total after
// the line discount.
struct ReceiptItem {
    QString productName;
    qint64 quantity = 0;
    double price = 0;
    double total = 0;
};

// One receipt's worth of sale data, from a stored order or from the sale just placed. The receipt
// prints what was charged: `totalAmount` as stored and `tax` only when the order itself carried tax.
struct OrderData {
    QString orderNumber;
    QDateTime date;
    QString customerName; // the renderer prints its own fallback for an empty name
    QList<ReceiptItem> items;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double totalAmount = 0;
    QString paymentMethod;
    double cashReceived = 0;
    double change = 0;
};
