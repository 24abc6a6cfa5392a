/*
 * Maps an Order to its table row and back, and takes in orders from the server's JSON. The order
 * lines sit in a single "items" column as JSON text, written by itemsJson and read by readItems.
 * fromServerJson goes through fromMap and fromMap through fromSource, so every way in applies the
 * same checks. fromServerJson then sets the server id and the sync mark, which have to be put
 * right after the row reading has filled them.
 */
#include "models/order.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"
#include "models/row_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
// A missing amount counts as 0, so the order still loads.
Money strictAmount(const ValueSource& source, const QString& key) {
    return Money::fromDouble(ValueReader::strictDouble(source.value(key), key).value_or(0.0));
}

// Reads the text that itemsJson wrote. An absent column gives no lines, as does "[]", but a text
// that is not a JSON array raises an error, and so does a single line that is not an object: an
// order with some of its lines missing would no longer match its totals.
QList<OrderLine> readItems(const QVariant& value) {
    if (ValueReader::isAbsent(value)) {
        return {};
    }
    const QString text = ValueReader::requiredText(value, QStringLiteral("items"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The parse error alone is not enough, since a text like {"a":1} is valid JSON without being a
    // list.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        throw AppError(QStringLiteral("Field \"items\" does not hold a JSON array"));
    }
    QList<OrderLine> items;
    const QJsonArray array = document.array();
    items.reserve(array.size());
    for (const QJsonValue& line : array) {
        if (!line.isObject()) {
            throw AppError(QStringLiteral("Field \"items\" holds a line that is not an object"));
        }
        items.append(OrderLine::fromJson(line.toObject()));
    }
    return items;
}
} // namespace

// An order without lines gives "[]", not an empty text, so readItems can parse the result.
QString Order::itemsJson() const {
    QJsonArray array;
    for (const OrderLine& line : items) {
        array.append(line.toJson());
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Writes the columns fromSource reads, under the same keys. Ids and a customer name that are not
// set become nulls; the amounts are written as doubles.
QVariantMap Order::toMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("id"), RowValues::orNull(id));
    map.insert(QStringLiteral("serverId"), RowValues::orNull(serverId));
    map.insert(QStringLiteral("userId"), RowValues::orNull(userId));
    map.insert(QStringLiteral("orderNumber"), orderNumber);
    map.insert(QStringLiteral("customerId"), RowValues::orNull(customerId));
    map.insert(QStringLiteral("customerName"), customerName ? QVariant(*customerName) : QVariant());
    map.insert(QStringLiteral("items"), itemsJson());
    map.insert(QStringLiteral("subtotal"), subtotal.toDouble());
    map.insert(QStringLiteral("shipping"), shipping.toDouble());
    map.insert(QStringLiteral("tax"), tax.toDouble());
    map.insert(QStringLiteral("discount"), discount.toDouble());
    map.insert(QStringLiteral("roundoff"), roundoff.toDouble());
    map.insert(QStringLiteral("totalAmount"), totalAmount.toDouble());
    map.insert(QStringLiteral("cashReceived"), cashReceived.toDouble());
    map.insert(QStringLiteral("changeAmount"), changeAmount.toDouble());
    map.insert(QStringLiteral("paymentMethod"), paymentMethod);
    map.insert(QStringLiteral("status"), status);
    // An order without a valid creation time is stamped with the current one, because fromSource
    // requires a date in this column. The stamp goes only into the map; the order itself stays
    // unchanged, so a later call may give another time.
    map.insert(QStringLiteral("createdOn"),
               createdOn.isValid() ? IsoDateTime::format(createdOn) : IsoDateTime::now());
    map.insert(QStringLiteral("isSynced"), QVariant::fromValue<qlonglong>(isSynced));
    return map;
}

Order Order::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

// Some columns have to be there, such as orderNumber and createdOn, while others have a fallback:
// no amount is 0, no status is "pending" and no sync mark is 0. An order without a customer keeps
// customerId and customerName empty.
Order Order::fromSource(const ValueSource& source) {
    Order order;
    order.id = ValueReader::strictInt(source.value(QStringLiteral("id")), QStringLiteral("id"));
    order.serverId =
        ValueReader::strictInt(source.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    order.userId = ValueReader::strictInt(source.value(QStringLiteral("userId")), QStringLiteral("userId"));
    order.orderNumber =
        ValueReader::requiredText(source.value(QStringLiteral("orderNumber")), QStringLiteral("orderNumber"));
    order.customerId =
        ValueReader::strictInt(source.value(QStringLiteral("customerId")), QStringLiteral("customerId"));
    order.customerName = ValueReader::optionalText(source.value(QStringLiteral("customerName")),
                                                   QStringLiteral("customerName"));
    order.items = readItems(source.value(QStringLiteral("items")));
    order.subtotal = strictAmount(source, QStringLiteral("subtotal"));
    order.shipping = strictAmount(source, QStringLiteral("shipping"));
    order.tax = strictAmount(source, QStringLiteral("tax"));
    order.discount = strictAmount(source, QStringLiteral("discount"));
    order.roundoff = strictAmount(source, QStringLiteral("roundoff"));
    order.totalAmount = strictAmount(source, QStringLiteral("totalAmount"));
    order.cashReceived = strictAmount(source, QStringLiteral("cashReceived"));
    order.changeAmount = strictAmount(source, QStringLiteral("changeAmount"));
    order.paymentMethod =
        ValueReader::text(source.value(QStringLiteral("paymentMethod")), QStringLiteral("paymentMethod"));
    order.status = ValueReader::text(source.value(QStringLiteral("status")), QStringLiteral("status"),
                                     QStringLiteral("pending"));
    order.createdOn =
        ValueReader::requiredDateTime(source.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    order.isSynced =
        ValueReader::strictInt(source.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0);
    return order;
}

// Reads the object like a row and then marks it as a record the server already has.
Order Order::fromServerJson(const QJsonObject& object) {
    Order order = fromMap(object.toVariantMap());
    // A server record may name itself by "id" alone: {"id": 42} gives serverId 42, while {"id":
    // 42, "serverId": 7} keeps 7.
    if (!order.serverId) {
        order.serverId = order.id;
    }
    // Set after the reading, so it overrides whatever "isSynced" the object held, including the 0
    // that a missing one gives.
    order.isSynced = 1;
    return order;
}
