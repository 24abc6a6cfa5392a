/*
 * Splits a cart line into transfer terms and derives from them the till's charge, the cash paid
 * out and the account record. unitOf feeds both ofLine and settleLine.
 */
#include "models/digital_transfer_terms.h"

#include "models/cart_item.h"

namespace {

bool isTransferLine(const CartItem& line) {
    return line.accountId.has_value() && line.digitalTxType.has_value();
}

} // namespace

DigitalTransferTerms DigitalTransferTerms::unitOf(const CartItem& line) {
    DigitalTransferTerms terms;
    terms.type = line.digitalTxType.value_or(QString());
    terms.fee = line.fee.value_or(Money());
    // An old line priced 1020 with a fee of 20 gives an amount of 1000.
    terms.amount = line.transferAmount ? *line.transferAmount
                                       : line.customPrice.value_or(line.product.salePrice) - terms.fee;
    terms.feePaymentMethod = line.feePaymentMethod.value_or(QString::fromLatin1(viaCash));
    return terms;
}

DigitalTransferTerms DigitalTransferTerms::ofLine(const CartItem& line) {
    DigitalTransferTerms terms = unitOf(line);
    terms.amount = terms.amount.times(line.quantity);
    terms.fee = terms.fee.times(line.quantity);
    return terms;
}

void DigitalTransferTerms::settleLine(CartItem& line) {
    if (!isTransferLine(line)) {
        return;
    }
    const DigitalTransferTerms unit = unitOf(line);
    // Storing the amount makes a repeated call harmless: the price set below may lack the fee, and
    // subtracting it again would shrink the amount.
    if (!line.transferAmount) {
        // The old line's price held the amount and the fee; a price typed over it goes with it.
        line.transferAmount = unit.amount;
        line.customPrice.reset();
    }
    line.product.salePrice = unit.charged();
}

bool DigitalTransferTerms::feeReachesAccount() const {
    return feePaymentMethod == QLatin1String(viaAccount) && fee.isPositive() &&
           type == QLatin1String(cashOut);
}

// For 1000 with a fee of 20, "Cash Out" charges 1020, or 1000 if the account takes the fee; "Cash
// In" charges 20.
Money DigitalTransferTerms::charged() const {
    Money total = raisesAccount() ? Money() : amount;
    if (!feeReachesAccount()) {
        total += fee;
    }
    return total;
}

Money DigitalTransferTerms::cashHandedOut() const {
    return raisesAccount() ? amount : Money();
}

DigitalTransaction DigitalTransferTerms::transaction() const {
    DigitalTransaction record;
    record.type = type;
    record.amount = amount;
    record.fee = fee;
    const bool fromAccount = feePaymentMethod == QLatin1String(viaAccount);
    // This can differ from charged(): a "Cash Out" with its fee by account records 1020 but
    // charges 1000.
    record.totalAmount = fromAccount ? amount + fee : amount;
    record.feePaymentMethod = feePaymentMethod;
    record.paymentMode = QString::fromLatin1(viaAccount);
    return record;
}
