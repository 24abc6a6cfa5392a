/*
 * Lists, records and deletes the orders of the signed-in shop. CollectionRoutes supplies the list
 * and delete routes; createOrder looks for the order number among the shop's orders, and only if
 * it is not found does it reshape the body and insert it. Unlike most families here, it keeps the
 * body's other fields as they were sent instead of picking known keys.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString orders = QStringLiteral("orders");

// Stores the order the till sent. Its lines are kept as JSON text, the form in which orders are
// handed back. An order number the shop already has answers that order again, so that a push
// repeated after a lost answer does not make a second order.
DevResponse createOrder(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    QJsonObject order = request.fields();
    const QString number = order.value(QStringLiteral("orderNumber")).toString().trimmed();
    if (number.isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("An order needs an order number."));
    }
    // This search has to come before the insert. A match answers the id of the stored order with
    // "existing" set and leaves that order unchanged, even if the body differs.
    for (const QJsonValue& row : server.store().list(owner, orders)) {
        if (row.toObject().value(QStringLiteral("orderNumber")).toString() == number) {
            return DevResponse::json(
                200, QJsonObject{{QStringLiteral("success"), true},
                                 {QStringLiteral("id"), row.toObject().value(QStringLiteral("id"))},
                                 {QStringLiteral("existing"), true}});
        }
    }
    // A list such as [{"quantity": 2}] becomes that same JSON as one text. Lines that already
    // arrive as text are kept unparsed, and anything else, a missing value included, becomes the
    // text "[]".
    const QJsonValue items = order.value(QStringLiteral("items"));
    if (items.isArray()) {
        order.insert(QStringLiteral("items"),
                     QString::fromUtf8(QJsonDocument(items.toArray()).toJson(QJsonDocument::Compact)));
    } else if (!items.isString()) {
        order.insert(QStringLiteral("items"), QStringLiteral("[]"));
    }
    // These three are dropped before storing, so an id in the body does not reach the store; the
    // id answered is the one the stored row carries.
    order.remove(QStringLiteral("id"));
    order.remove(QStringLiteral("serverId"));
    order.remove(QStringLiteral("isSynced"));
    // Any text is kept as the time of the order, without checking its format. The server's time is
    // used only when no text was sent.
    if (!order.value(QStringLiteral("createdOn")).isString()) {
        order.insert(QStringLiteral("createdOn"), DevStore::now());
    }
    const QJsonObject stored = server.store().insert(owner, orders, order);
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("id"), stored.value(QStringLiteral("id"))},
                                              {QStringLiteral("data"), stored}});
}
} // namespace

void registerOrderRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/orders"), orders);
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/orders"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createOrder(server, request); });
    CollectionRoutes::addRemove(server, QStringLiteral("/orders"), orders,
                                QStringLiteral("Order not found."));
}
