/*
 * Records changes in the stock of a shop's products and reads them back by product. The POST
 * handler takes a list, passes over entries it can't use and stores the others one at a time; the
 * GET handler filters the same collection down to one product. Both work under the owner id of the
 * request's account, which ties them to a single shop, and share nothing but the server's store.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace {
const QString movements = QStringLiteral("stock_movements");

// toInteger() gives 0 for a number with a fraction, so 2.5 is compared with 0 and refused, while
// 3.0 passes. The isDouble() test comes first because a string or a missing value would not be a
// number at all.
bool isWhole(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

// Stores the movements whose product the shop has; answers the positions stored and their ids. A
// movement sent again under its "clientKey" is not stored twice: its first id is answered.
DevResponse createBatch(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const QJsonValue sent = request.fields().value(QStringLiteral("movements"));
    if (!sent.isArray()) {
        return DevResponse::failure(422, QStringLiteral("\"movements\" must be a list."));
    }
    QJsonArray indexes;
    QJsonArray ids;
    const QJsonArray list = sent.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject item = list.at(i).toObject();
        const QJsonValue productId = item.value(QStringLiteral("productId"));
        // An unusable entry is passed over instead of failing the request, so the rest of the
        // batch is still stored. The product is looked up under this owner, so another shop's
        // product id counts as unknown.
        if (!isWhole(productId) || !isWhole(item.value(QStringLiteral("change"))) ||
            !server.store().find(owner, QStringLiteral("products"), productId.toInteger())) {
            continue;
        }
        QJsonObject movement{{QStringLiteral("productId"), productId.toInteger()},
                             {QStringLiteral("change"), item.value(QStringLiteral("change")).toInteger()},
                             {QStringLiteral("reason"), item.value(QStringLiteral("reason")).isString()
                                                            ? item.value(QStringLiteral("reason"))
                                                            : QJsonValue(QStringLiteral("adjustment"))},
                             {QStringLiteral("refId"), item.value(QStringLiteral("refId"))},
                             {QStringLiteral("note"), item.value(QStringLiteral("note"))},
                             {QStringLiteral("movedAt"), item.value(QStringLiteral("movedAt")).isString()
                                                             ? item.value(QStringLiteral("movedAt"))
                                                             : QJsonValue(DevStore::now())},
                             {QStringLiteral("createdOn"), DevStore::now()}};
        // Positions are those in the list as sent, and indexes and ids grow together: if the
        // second of three entries is passed over, indexes is [0, 2] and ids holds two values in
        // that order. Both appends must stay paired.
        indexes.append(i);
        ids.append(server.store().insertElementOnce(owner, movements, item, movement));
    }
    return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("indexes"), indexes},
                                              {QStringLiteral("ids"), ids}});
}

// The product's movements, newest first, at most "limit" (100 when not given).
DevResponse listForProduct(DevAccountServer& server, DevRequest& request) {
    bool ok = false;
    const qint64 productId = request.query.queryItemValue(QStringLiteral("productId")).toLongLong(&ok);
    if (!ok) {
        return DevResponse::failure(422, QStringLiteral("productId is required."));
    }
    bool limitOk = false;
    qint64 limit = request.query.queryItemValue(QStringLiteral("limit")).toLongLong(&limitOk);
    // A missing, unreadable, zero or negative limit falls back to 100; a larger one is taken as
    // given.
    if (!limitOk || limit <= 0) {
        limit = 100;
    }
    QList<QJsonObject> found;
    for (const QJsonValue& row : server.store().list(request.account->ownerId(), movements)) {
        if (row.toObject().value(QStringLiteral("productId")).toInteger() == productId) {
            found.append(row.toObject());
        }
    }
    // Newest goes by the order in which the store lists the rows, not by "movedAt". The reversal
    // must come before the limit is applied, or the oldest rows would be kept.
    std::reverse(found.begin(), found.end());
    QJsonArray data;
    for (const QJsonObject& movement : found) {
        if (data.size() >= limit) {
            break;
        }
        data.append(movement);
    }
    return DevResponse::json(200,
                             QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}});
}
} // namespace

// The handlers read request.account without testing it, so both routes need SignedIn. They hold
// the server by reference, so it must outlive its routes.
void registerStockMovementRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/stock-movements"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createBatch(server, request); });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/stock-movements"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return listForProduct(server, request); });
}
