/*
 * Turns a held cart into one JSON text and back. toJson writes each line through heldLineJson,
 * then the customer and the order-level amounts. fromJson checks the outer shape first, rebuilds
 * each line through heldLineOf and raises AppError when a part has the wrong shape, so a half-read
 * cart never reaches the caller. The heldOptional overloads and heldAmount are the two sides of
 * one rule: a value that is not set is written as null and read back as not set.
 */
#include "models/held_cart.h"

#include "core/shell/app_error.h"
#include "core/values/value_reader.h"
#include "models/digital_transfer_terms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A default QJsonValue is null, so the key stays in the object even when there is no value. The
// three overloads let heldLineJson treat ids, amounts and texts alike.
QJsonValue heldOptional(const std::optional<qint64>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

QJsonValue heldOptional(const std::optional<Money>& value) {
    return value ? QJsonValue(value->toDouble()) : QJsonValue();
}

// Keeps "no amount" apart from an amount of 0: a customPrice of 0 comes back as a price of zero,
// while a null comes back as no custom price at all.
std::optional<Money> heldAmount(const QVariantMap& line, const QString& key) {
    const std::optional<double> amount = ValueReader::strictDouble(line.value(key), key);
    return amount ? std::optional<Money>(Money::fromDouble(*amount)) : std::nullopt;
}

QJsonValue heldOptional(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// The product is stored whole and not by its id, so the line can be restored without looking the
// product up. Each key is repeated in heldLineOf; one changed only here would be lost or defaulted
// on reading.
QJsonObject heldLineJson(const CartItem& item) {
    return QJsonObject{{QStringLiteral("product"), QJsonObject::fromVariantMap(item.product.toMap())},
                       {QStringLiteral("quantity"), item.quantity},
                       {QStringLiteral("customPrice"), heldOptional(item.customPrice)},
                       {QStringLiteral("lineDiscount"), item.lineDiscount.toDouble()},
                       {QStringLiteral("simId"), heldOptional(item.simId)},
                       {QStringLiteral("packageId"), heldOptional(item.packageId)},
                       {QStringLiteral("accountId"), heldOptional(item.accountId)},
                       {QStringLiteral("digitalTxType"), heldOptional(item.digitalTxType)},
                       {QStringLiteral("fee"), heldOptional(item.fee)},
                       {QStringLiteral("transferAmount"), heldOptional(item.transferAmount)},
                       {QStringLiteral("paymentMode"), heldOptional(item.paymentMode)},
                       {QStringLiteral("feePaymentMethod"), heldOptional(item.feePaymentMethod)},
                       {QStringLiteral("customerPhone"), heldOptional(item.customerPhone)}};
}

// Rebuilds one line, checking its shape before it reads any value. A line that cannot be read
// throws, which ends the reading of the whole cart rather than dropping that line.
CartItem heldLineOf(const QJsonValue& value) {
    if (!value.isObject()) {
        throw AppError(QStringLiteral("A held line is not an object"));
    }
    const QVariantMap line = value.toObject().toVariantMap();
    // Taken from the JSON object and not from the variant map, because isObject can then tell a
    // real product from a missing key, a null or a plain value.
    const QJsonValue product = value.toObject().value(QStringLiteral("product"));
    if (!product.isObject()) {
        throw AppError(QStringLiteral("A held line has no product"));
    }
    CartItem item;
    item.product = Product::fromMap(product.toObject().toVariantMap());
    item.quantity = ValueReader::strictInt(line.value(QStringLiteral("quantity")), QStringLiteral("quantity")).value_or(1);
    item.customPrice = heldAmount(line, QStringLiteral("customPrice"));
    // Unlike the optional amounts, the line discount has no "not set" state, so a missing one
    // becomes 0.
    item.lineDiscount =
        Money::fromDouble(ValueReader::strictDoubleOrZero(line, QStringLiteral("lineDiscount")));
    item.simId = ValueReader::strictInt(line.value(QStringLiteral("simId")), QStringLiteral("simId"));
    item.packageId = ValueReader::strictInt(line.value(QStringLiteral("packageId")), QStringLiteral("packageId"));
    item.accountId = ValueReader::strictInt(line.value(QStringLiteral("accountId")), QStringLiteral("accountId"));
    item.digitalTxType =
        ValueReader::optionalText(line.value(QStringLiteral("digitalTxType")), QStringLiteral("digitalTxType"));
    item.fee = heldAmount(line, QStringLiteral("fee"));
    item.transferAmount = heldAmount(line, QStringLiteral("transferAmount"));
    item.paymentMode = ValueReader::optionalText(line.value(QStringLiteral("paymentMode")), QStringLiteral("paymentMode"));
    item.feePaymentMethod =
        ValueReader::optionalText(line.value(QStringLiteral("feePaymentMethod")), QStringLiteral("feePaymentMethod"));
    item.customerPhone =
        ValueReader::optionalText(line.value(QStringLiteral("customerPhone")), QStringLiteral("customerPhone"));
    // A transfer held before its amount was kept apart is charged as the till charges it now.
    DigitalTransferTerms::settleLine(item);
    return item;
}

} // namespace

// A cart without lines gives an empty "items" array, and one without a customer gives a null
// "customer"; fromJson accepts both.
QString HeldCart::toJson() const {
    QJsonArray lines;
    for (const CartItem& item : items) {
        lines.append(heldLineJson(item));
    }
    const QJsonObject object{
        {QStringLiteral("items"), lines},
        {QStringLiteral("customer"),
         customer ? QJsonValue(QJsonObject::fromVariantMap(customer->toMap())) : QJsonValue()},
        {QStringLiteral("discount"), discount.toDouble()},
        {QStringLiteral("shipping"), shipping.toDouble()},
        {QStringLiteral("paymentMethod"), paymentMethod}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HeldCart HeldCart::fromJson(const QString& json) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    // Both tests are needed: a text such as [1] parses without error but is not an object. An
    // empty text is refused here too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        throw AppError(QStringLiteral("The held cart is not a JSON object"));
    }
    const QJsonObject object = document.object();
    // The same object in two forms: the JSON values show whether a part is a list or an object,
    // and the variant map feeds the value readers.
    const QVariantMap values = object.toVariantMap();
    HeldCart cart;
    const QJsonValue lines = object.value(QStringLiteral("items"));
    // A missing or null list is allowed and gives a cart without lines, since toArray then returns
    // an empty array. Any other kind is refused, because toArray would silently turn it into an
    // empty cart as well.
    if (!lines.isArray() && !lines.isUndefined() && !lines.isNull()) {
        throw AppError(QStringLiteral("The held cart's lines are not a list"));
    }
    for (const QJsonValue& line : lines.toArray()) {
        cart.items.append(heldLineOf(line));
    }
    const QJsonValue customer = object.value(QStringLiteral("customer"));
    // Three cases: an object is read as the customer, null or a missing key leaves the cart
    // without one, and anything else is an error.
    if (customer.isObject()) {
        cart.customer = Customer::fromMap(customer.toObject().toVariantMap());
    } else if (!customer.isNull() && !customer.isUndefined()) {
        throw AppError(QStringLiteral("The held cart's customer is not an object"));
    }
    cart.discount = Money::fromDouble(ValueReader::strictDoubleOrZero(values, QStringLiteral("discount")));
    cart.shipping = Money::fromDouble(ValueReader::strictDoubleOrZero(values, QStringLiteral("shipping")));
    cart.paymentMethod = ValueReader::text(values.value(QStringLiteral("paymentMethod")), QStringLiteral("paymentMethod"),
                                           QStringLiteral("Cash"));
    return cart;
}
