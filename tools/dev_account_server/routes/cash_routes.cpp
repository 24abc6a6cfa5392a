/*
 * Lists, records and deletes the cash entries of the signed-in shop. List and delete come
 * ready-made from CollectionRoutes, while createEntry checks the body, builds a row with a fixed
 * set of keys and hands it to the store under the account's owner id.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString cash = QStringLiteral("cash_transactions");

DevResponse createEntry(DevAccountServer& server, DevRequest& request) {
    const QJsonObject fields = request.fields();
    const QString type = fields.value(QStringLiteral("type")).toString().trimmed();
    const QJsonValue amount = fields.value(QStringLiteral("amount"));
    const QJsonValue note = fields.value(QStringLiteral("note"));
    // The amount must be a JSON number: 0 passes, -1 is refused, and so is the text "500". A type
    // that is not text reads as empty and is refused too.
    if (type.isEmpty() || !amount.isDouble() || amount.toDouble() < 0) {
        return DevResponse::failure(422,
                                    QStringLiteral("A cash entry needs a type and an amount of 0 or more."));
    }
    if (!note.isNull() && !note.isUndefined() && !note.isString()) {
        return DevResponse::failure(422, QStringLiteral("The note must be text."));
    }
    // A missing note becomes null, so the row has the same four keys with or without one.
    QJsonObject entry{{QStringLiteral("type"), type},
                      {QStringLiteral("amount"), amount.toDouble()},
                      {QStringLiteral("note"), note.isString() ? note : QJsonValue(QJsonValue::Null)},
                      {QStringLiteral("createdOn"), FieldValues::timeOrNow(fields.value(QStringLiteral("createdOn")))}};
    // "success" goes in after the insert, so it is part of the answer and not of the row given to
    // the store.
    QJsonObject stored = server.store().insert(request.account->ownerId(), cash, entry);
    stored.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, stored);
}
} // namespace

void registerCashRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/finance/cash"), cash);
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/finance/cash"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createEntry(server, request); });
    CollectionRoutes::addRemove(server, QStringLiteral("/finance/cash"), cash,
                                QStringLiteral("Cash entry not found."));
}
