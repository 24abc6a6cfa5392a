#pragma once

#include "core/values/money.h"
#include "models/product.h"

#include <QString>
#include <optional>

// One line of the till's cart. Not stored by itself: an order carries its lines in "items" and a
// held cart in its JSON text.
struct CartItem {
    Product product; // for a service line, a product built for the line
    qint64 quantity = 1;
    std::optional<Money> customPrice; // unit price typed at the till, replacing the sale price
    Money lineDiscount;
    std::optional<qint64> simId;
    std::optional<qint64> packageId;
    std::optional<qint64> accountId;
    std::optional<QString> digitalTxType;
    std::optional<Money> fee;
    // A digital transfer's amount (one unit), apart from the fee; the line's price is what the till
    // charges for it (DigitalTransferTerms).
    std::optional<Money> transferAmount;
    std::optional<QString> paymentMode;
    std::optional<QString> feePaymentMethod;
    // The phone typed for a digital transfer; its transaction takes it over the sale's customer's.
    std::optional<QString> customerPhone;

    // The unit price (typed or the product's) times the quantity, in money; the line discount is not
    // taken off.
    Money grossPrice() const;
};
