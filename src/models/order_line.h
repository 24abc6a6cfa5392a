#pragma once

#include "core/values/money.h"
#include "models/order_line_transfer.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One line of a sale, as the orders table keeps it in the order's "items" and the server gets it.
// The line is held as the JSON object it was written or received as, so that a line of an older
// build or of the server keeps every key and value it came with (the sales reports read them from
// the stored text); its values are read and written here alone, each under its one name.
class OrderLine {
public:
    OrderLine() = default;
    static OrderLine fromJson(const QJsonObject& object) { return OrderLine(object); }
    const QJsonObject& toJson() const { return _values; }

    // The server's product id; none for a service, or for a product that had none when it was sold.
    void setProductId(std::optional<qint64> id);
    // Whether the line names the server's product (a value other than null).
    bool hasProductId() const;
    // The catalogue product sold before it had a server id: the key stays on this computer, and the
    // push puts the product's server id in the product id.
    void setLocalProductId(qint64 id);
    std::optional<qint64> localProductId() const;
    void removeLocalProductId();

    void setProductName(const QString& name);
    void setPrice(Money price);
    void setQuantity(qint64 quantity);
    void setLineDiscount(Money discount);
    void setTotal(Money total);
    void setType(const QString& type);
    void setTransfer(const OrderLineTransfer& transfer);
    std::optional<OrderLineTransfer> transfer() const;
    // The line as the server gets it: without a transfer's figures.
    void removeTransfer();

    // Strict readers, as a receipt reads the line: a value of the wrong kind raises AppError naming
    // its key. A missing quantity is 1 (a fraction is cut); a missing total is nothing.
    QString productName() const;
    Money price() const;
    qint64 quantity() const;
    std::optional<Money> total() const;
    QString type() const;

    // Lenient readers, for a line shown again: a number given as text is parsed, anything unreadable
    // or missing is 0 (or empty).
    struct Lenient {
        std::optional<qint64> productId;
        QString productName;
        Money price;
        qint64 quantity = 0;
        Money lineDiscount;
        QString type;
    };
    Lenient lenient() const;

    bool operator==(const OrderLine&) const = default;

private:
    explicit OrderLine(const QJsonObject& values)
        : _values(values) {}

    QJsonObject _values;
};
