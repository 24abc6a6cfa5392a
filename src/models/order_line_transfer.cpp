/*
 * Drops a transfer's three keys from a stored line and words its receipt note.
 */
#include "models/order_line_transfer.h"

#include "models/digital_transfer_terms.h"

void OrderLineTransfer::removeFrom(QVariantMap& line) {
    line.remove(typeKey);
    line.remove(amountKey);
    line.remove(feeKey);
}

QString OrderLineTransfer::note(const std::function<QString(Money)>& money) const {
    // The match is exact, so a type in another case or spelling gets the "Transfer: " wording.
    const QString moved = type == QLatin1String(DigitalTransferTerms::cashIn)
                              ? QStringLiteral("Cash paid out: ")
                              : QStringLiteral("Transfer: ");
    return moved + money(amount) + QStringLiteral(" | Fee: ") + money(fee);
}
