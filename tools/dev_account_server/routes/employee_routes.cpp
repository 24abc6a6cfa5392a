/*
 * Creates, updates and deletes the employees of the signed-in shop. The three routes are
 * registered directly instead of through CollectionRoutes, whose refusals are built by
 * DevResponse::failure, while this family answers through refusal(). Both POST and PUT end in
 * saveEmployee, which normalises the body, checks it against the shop's other employees and then
 * inserts or updates.
 */
#include "dev_account_server.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString employees = QStringLiteral("employees");

// The employee family answers its errors as plain text, which the program shows as it is.
DevResponse refusal(int status, const QString& message) {
    return DevResponse::raw(status, message.toUtf8());
}

DevResponse saveEmployee(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject fields = request.fields();
    QJsonObject row;
    // Whatever keys the form sends are kept, not a fixed list. Each value goes through text(), so
    // one that is not a JSON string is stored as an empty text.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The id comes from the path and must not be taken from the body; the status is set
        // separately below.
        if (it.key() != QLatin1String("status") && it.key() != QLatin1String("id")) {
            row.insert(it.key(), text(it.value()));
        }
    }
    // Only the text "0" gives 0. A missing status gives 1, the opposite of contactFrom, where it
    // gives 0.
    row.insert(QStringLiteral("status"),
               text(fields.value(QStringLiteral("status"))) == QLatin1String("0") ? 0 : 1);
    if (row.value(QStringLiteral("firstName")).toString().trimmed().isEmpty()) {
        return refusal(422, QStringLiteral("The first name is required."));
    }
    // Read once and used for both uniqueness checks below.
    const QJsonArray existing = server.store().list(owner, employees);
    if (row.value(QStringLiteral("email")).toString().isEmpty()) {
        row.insert(QStringLiteral("email"), QJsonValue::Null);
    } else if (taken(existing, QStringLiteral("email"), row.value(QStringLiteral("email")).toString(), id)) {
        return refusal(422, QStringLiteral("The email has already been taken."));
    }
    // An empty or missing code passes, since taken() ignores empty values, so several employees
    // may have none.
    if (taken(existing, QStringLiteral("empCode"), row.value(QStringLiteral("empCode")).toString(), id)) {
        return refusal(422, QStringLiteral("The employee code has already been taken."));
    }
    if (!id) {
        row.insert(QStringLiteral("createdOn"), DevStore::now());
        return DevResponse::json(200, server.store().insert(owner, employees, row));
    }
    // No separate lookup is made: an empty result means the shop has no employee with this id.
    const auto updated = server.store().update(owner, employees, *id, row);
    if (!updated) {
        return refusal(404, QStringLiteral("Employee not found."));
    }
    return DevResponse::json(200, *updated);
}
} // namespace

void registerEmployeeRoutes(DevAccountServer& server) {
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/employees"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return saveEmployee(server, request, std::nullopt); });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/employees/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const auto id = request.idParam();
                        if (!id) {
                            return refusal(404, QStringLiteral("Employee not found."));
                        }
                        return saveEmployee(server, request, id);
                    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/employees/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const auto id = request.idParam();
                        // Testing the id first keeps it from being dereferenced when the path
                        // holds none.
                        if (!id || !server.store().remove(request.account->ownerId(), employees, *id)) {
                            return refusal(404, QStringLiteral("Employee not found."));
                        }
                        return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
                    });
}
