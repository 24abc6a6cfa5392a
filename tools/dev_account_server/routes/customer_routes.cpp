/*
 * Lists, saves and deletes the customers of the signed-in shop. The routes come from
 * CollectionRoutes, which calls saveCustomer for both create and update; contactFrom turns the
 * body into a row before it is checked and stored.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/contact_fields.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString customers = QStringLiteral("customers");

DevResponse saveCustomer(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    // contactFrom fills in every contact key: a field missing from the body becomes an empty text,
    // and a missing status becomes 0. An update therefore has to send the whole form, not just
    // what changed.
    QJsonObject row = contactFrom(request.fields());
    if (row.value(QStringLiteral("firstName")).toString().trimmed().isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("The first name is required."));
    }
    // An empty e-mail is kept as null: any number of customers may have none.
    if (row.value(QStringLiteral("email")).toString().isEmpty()) {
        row.insert(QStringLiteral("email"), QJsonValue::Null);
    } else if (taken(server.store().list(owner, customers), QStringLiteral("email"),
                     row.value(QStringLiteral("email")).toString(), id)) {
        return DevResponse::failure(422, QStringLiteral("The email has already been taken."));
    }
    // The image and the creation time are set only here, so an update does not hand them to the
    // store.
    if (!id) {
        row.insert(QStringLiteral("image"), QJsonValue::Null);
        row.insert(QStringLiteral("createdOn"), DevStore::now());
        return DevResponse::json(200, server.store().insert(owner, customers, row));
    }
    // The store reports an unknown id by returning nothing. The checks above run first, so a bad
    // body gets 422 even when the customer does not exist.
    const auto updated = server.store().update(owner, customers, *id, row);
    if (!updated) {
        return DevResponse::failure(404, QStringLiteral("Customer not found"));
    }
    return DevResponse::json(200, *updated);
}
} // namespace

void registerCustomerRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/customers"), customers);
    CollectionRoutes::addSave(server, QStringLiteral("/customers"), saveCustomer,
                              QStringLiteral("Customer not found"));
    CollectionRoutes::addRemove(server, QStringLiteral("/customers"), customers,
                                QStringLiteral("Customer not found"));
}
