#include "dev_account_server.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString customers = QStringLiteral("customers");
const QStringList contactKeys{
    QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("email"),
    QStringLiteral("phone"),     QStringLiteral("address"),  QStringLiteral("city"),
    QStringLiteral("state"),     QStringLiteral("country"),  QStringLiteral("postalCode")};

DevResponse saveCustomer(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject fields = request.fields();
    QJsonObject row;
    for (const QString& key : contactKeys) {
        row.insert(key, text(fields.value(key)));
    }
    row.insert(QStringLiteral("status"),
               text(fields.value(QStringLiteral("status"))) == QLatin1String("1") ? 1 : 0);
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
    if (!id) {
        row.insert(QStringLiteral("image"), QJsonValue::Null);
        row.insert(QStringLiteral("createdOn"), DevStore::now());
        return DevResponse::json(200, server.store().insert(owner, customers, row));
    }
    const auto updated = server.store().update(owner, customers, *id, row);
    if (!updated) {
        return DevResponse::failure(404, QStringLiteral("Customer not found"));
    }
    return DevResponse::json(200, *updated);
}
} // namespace

void registerCustomerRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/customers"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        return DevResponse::json(200,
                                                 server.store().list(request.account->ownerId(), customers));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/customers"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return saveCustomer(server, request, std::nullopt); });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/customers/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const auto id = request.idParam();
                        if (!id) {
                            return DevResponse::failure(404, QStringLiteral("Customer not found"));
                        }
                        return saveCustomer(server, request, id);
                    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/customers/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const auto id = request.idParam();
                        if (!id || !server.store().remove(request.account->ownerId(), customers, *id)) {
                            return DevResponse::failure(404, QStringLiteral("Customer not found"));
                        }
                        return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
                    });
}
