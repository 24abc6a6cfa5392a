#include "providers/order_push.h"

#include "core/network/network_helper.h"
#include "models/order_line_transfer.h"
#include "providers/sync/create_rule.h"
#include "services/order_service.h"
#include "services/server_side_services/remote_order_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>

namespace {

// The body of POST "/orders": the stored row with the lines to send as a JSON array, without what
// stays on this computer.
QJsonObject orderBodyOf(const Order& order, const QList<QVariantMap>& lines) {
    QJsonObject body = QJsonObject::fromVariantMap(order.toMap());
    QJsonArray items;
    for (QVariantMap line : lines) {
        OrderLineTransfer::removeFrom(line);
        items.append(QJsonObject::fromVariantMap(line));
    }
    body.insert(QStringLiteral("items"), items);
    return body;
}

} // namespace

OrderPush::OrderPush(QObject* parent)
    : PushedRows<Order>({QStringLiteral("order"), QStringLiteral("Order"), QStringLiteral("order"),
                         QStringLiteral("orders"), QStringLiteral("orders")},
                        parent) {}

const QString& OrderPush::localProductKey() {
    static const QString key = QStringLiteral("localProductId");
    return key;
}

// The lines as the server gets them: each product sold before it reached the server under its server
// id now. Nothing while such a product is still in the catalogue without one; a product deleted since
// leaves its line without an id.
std::optional<QList<QVariantMap>> OrderPush::linesToSend(const Order& order) {
    QList<qint64> waiting;
    for (const QVariantMap& line : order.items) {
        if (line.value(QStringLiteral("productId")).isNull() && line.contains(localProductKey())) {
            waiting.append(line.value(localProductKey()).toLongLong());
        }
    }
    const QHash<qint64, std::optional<qint64>> serverIds =
        waiting.isEmpty() ? QHash<qint64, std::optional<qint64>>()
                          : OrderService::instance().productServerIds(waiting);
    QList<QVariantMap> lines;
    lines.reserve(order.items.size());
    for (QVariantMap line : order.items) {
        const QVariant localId = line.take(localProductKey());
        if (localId.isValid() && line.value(QStringLiteral("productId")).isNull()) {
            const auto product = serverIds.constFind(localId.toLongLong());
            if (product != serverIds.cend()) {
                if (!product.value()) {
                    return std::nullopt;
                }
                line.insert(QStringLiteral("productId"), QVariant::fromValue<qlonglong>(*product.value()));
            }
        }
        lines.append(line);
    }
    return lines;
}

QList<Order> OrderPush::readUnsentAfter(qint64 afterId, int limit) {
    OrderService::instance().init();
    return OrderService::instance().getUnsyncedOrdersAfter(afterId, limit);
}

std::optional<Order> OrderPush::readOne(qint64 id) {
    return OrderService::instance().getOrderById(id);
}

bool OrderPush::markSent(const Order& sent, std::optional<qint64> serverId) {
    // An order is never changed once stored: what went is what is stored.
    OrderService::instance().markSent(sent, serverId);
    return true;
}

bool OrderPush::waits(const Order& order) {
    if (linesToSend(order)) {
        return false;
    }
    qInfo().noquote() << "Order " + order.orderNumber + " waits for its products to reach the server";
    return true;
}

QCoro::Task<QJsonObject> OrderPush::createOnServer(Order row, QString token) {
    // Sent again as it first went: the server answers only the same request under its key.
    const CreateRule rule(QStringLiteral("orders"), row.id.value_or(0), row.createdOn);
    return RemoteOrderService::createOrder(rule.content(sentContentOf(row)), token, rule.key());
}

bool OrderPush::tookCreate(const QJsonObject& answer) const {
    return answer.value(QStringLiteral("success")).toBool();
}

QJsonObject OrderPush::sentContentOf(const Order& row) const {
    return orderBodyOf(row, linesToSend(row).value_or(row.items));
}

Order OrderPush::rowOfSentContent(const QJsonObject& content, const Order& now) const {
    Q_UNUSED(content);
    // Kept with its lines as they went, each with the figures its receipt shows.
    Order sent = now;
    sent.items = linesToSend(now).value_or(now.items);
    return sent;
}

QCoro::Task<bool> OrderPush::goesOnAfterFailure() {
    const bool canSync = co_await NetworkHelper::canSync();
    co_return canSync;
}
