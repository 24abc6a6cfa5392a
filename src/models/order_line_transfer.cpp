#include "models/order_line_transfer.h"

#include "core/values/value_reader.h"
#include "models/digital_transfer_terms.h"

void OrderLineTransfer::writeTo(QVariantMap& line) const {
    line.insert(typeKey, type);
    line.insert(amountKey, amount.toDouble());
    line.insert(feeKey, fee.toDouble());
}

std::optional<OrderLineTransfer> OrderLineTransfer::readFrom(const QVariantMap& line) {
    const std::optional<QString> type = ValueReader::optionalText(line.value(typeKey), typeKey);
    if (!type || type->isEmpty()) {
        return std::nullopt;
    }
    OrderLineTransfer transfer;
    transfer.type = *type;
    transfer.amount = Money::fromDouble(ValueReader::strictDoubleOrZero(line, amountKey));
    transfer.fee = Money::fromDouble(ValueReader::strictDoubleOrZero(line, feeKey));
    return transfer;
}

void OrderLineTransfer::removeFrom(QVariantMap& line) {
    line.remove(typeKey);
    line.remove(amountKey);
    line.remove(feeKey);
}

QString OrderLineTransfer::note(const std::function<QString(Money)>& money) const {
    const QString moved = type == QLatin1String(DigitalTransferTerms::cashIn)
                              ? QStringLiteral("Cash paid out: ")
                              : QStringLiteral("Transfer: ");
    return moved + money(amount) + QStringLiteral(" | Fee: ") + money(fee);
}
