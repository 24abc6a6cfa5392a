/*
 * Reads and writes a sale line's values directly in the one JSON object it holds, so a setter
 * touches its own keys and leaves the others as they came. Money goes in as a JSON number and
 * comes back through Money::fromDouble. There are two ways of reading the same object: the single
 * readers pass a value through ValueReader's checks, while lenient() fills a whole struct at once.
 */
#include "models/order_line.h"

#include "core/values/value_reader.h"

namespace {
const QString productIdKey = QStringLiteral("productId");
const QString localProductIdKey = QStringLiteral("localProductId");
const QString productNameKey = QStringLiteral("productName");
const QString priceKey = QStringLiteral("price");
const QString quantityKey = QStringLiteral("quantity");
const QString lineDiscountKey = QStringLiteral("lineDiscount");
const QString totalKey = QStringLiteral("total");
const QString typeKey = QStringLiteral("type");
} // namespace

void OrderLine::setProductId(std::optional<qint64> id) {
    // No id stores the key with null instead of dropping it; hasProductId() then answers false.
    _values.insert(productIdKey, id ? QJsonValue(*id) : QJsonValue());
}

bool OrderLine::hasProductId() const {
    // value() gives Undefined for a missing key and Null for a stored null, and both mean no
    // product. A stored 0 still counts as an id.
    const QJsonValue value = _values.value(productIdKey);
    return !value.isNull() && !value.isUndefined();
}

void OrderLine::setLocalProductId(qint64 id) {
    _values.insert(localProductIdKey, id);
}

std::optional<qint64> OrderLine::localProductId() const {
    // The key alone decides: one that is present but holds null or unreadable text gives 0, not
    // nothing, because toLongLong() falls back to 0.
    if (!_values.contains(localProductIdKey)) {
        return std::nullopt;
    }
    return _values.value(localProductIdKey).toVariant().toLongLong();
}

void OrderLine::removeLocalProductId() {
    _values.remove(localProductIdKey);
}

void OrderLine::setProductName(const QString& name) {
    _values.insert(productNameKey, name);
}

void OrderLine::setPrice(Money price) {
    _values.insert(priceKey, price.toDouble());
}

void OrderLine::setQuantity(qint64 quantity) {
    _values.insert(quantityKey, quantity);
}

void OrderLine::setLineDiscount(Money discount) {
    _values.insert(lineDiscountKey, discount.toDouble());
}

void OrderLine::setTotal(Money total) {
    _values.insert(totalKey, total.toDouble());
}

void OrderLine::setType(const QString& type) {
    _values.insert(typeKey, type);
}

void OrderLine::setTransfer(const OrderLineTransfer& transfer) {
    // The three keys are written together, but transfer() goes by the type, so an empty type
    // written here reads back as no transfer.
    _values.insert(OrderLineTransfer::typeKey, transfer.type);
    _values.insert(OrderLineTransfer::amountKey, transfer.amount.toDouble());
    _values.insert(OrderLineTransfer::feeKey, transfer.fee.toDouble());
}

std::optional<OrderLineTransfer> OrderLine::transfer() const {
    const std::optional<QString> type =
        ValueReader::optionalText(_values.value(OrderLineTransfer::typeKey).toVariant(), OrderLineTransfer::typeKey);
    // Without a type the two figures are not looked at; with one, a missing figure counts as 0.
    if (!type || type->isEmpty()) {
        return std::nullopt;
    }
    const auto amount = [this](const QString& key) {
        return Money::fromDouble(
            ValueReader::strictDouble(_values.value(key).toVariant(), key).value_or(0.0));
    };
    return OrderLineTransfer{*type, amount(OrderLineTransfer::amountKey), amount(OrderLineTransfer::feeKey)};
}

void OrderLine::removeTransfer() {
    _values.remove(OrderLineTransfer::typeKey);
    _values.remove(OrderLineTransfer::amountKey);
    _values.remove(OrderLineTransfer::feeKey);
}

QString OrderLine::productName() const {
    return ValueReader::text(_values.value(productNameKey).toVariant(), productNameKey);
}

Money OrderLine::price() const {
    return Money::fromDouble(
        ValueReader::strictDouble(_values.value(priceKey).toVariant(), priceKey).value_or(0.0));
}

qint64 OrderLine::quantity() const {
    return ValueReader::strictInt(_values.value(quantityKey).toVariant(), quantityKey).value_or(1);
}

std::optional<Money> OrderLine::total() const {
    // Nothing is kept apart from 0, so a caller can tell a line without a total from one that
    // comes to 0.00. price() makes no such difference.
    const std::optional<double> total =
        ValueReader::strictDouble(_values.value(totalKey).toVariant(), totalKey);
    return total ? std::optional<Money>(Money::fromDouble(*total)) : std::nullopt;
}

QString OrderLine::type() const {
    return ValueReader::text(_values.value(typeKey).toVariant(), typeKey);
}

OrderLine::Lenient OrderLine::lenient() const {
    Lenient line;
    line.productId = ValueReader::lenientOptionalInt(_values.value(productIdKey).toVariant());
    line.productName = _values.value(productNameKey).toVariant().toString();
    line.price = Money::fromDouble(ValueReader::lenientDouble(_values.value(priceKey).toVariant()));
    // A missing quantity is 0 here, while quantity() gives 1.
    line.quantity = ValueReader::lenientInt(_values.value(quantityKey).toVariant());
    line.lineDiscount =
        Money::fromDouble(ValueReader::lenientDouble(_values.value(lineDiscountKey).toVariant()));
    line.type = _values.value(typeKey).toVariant().toString();
    return line;
}
