/*
 * Lists, saves and deletes the product categories of the signed-in shop. CollectionRoutes supplies
 * the list and delete routes and calls saveCategory for both POST and PUT, with no id when a
 * category is created. A save passes its checks in a fixed order: body, then existence, then
 * unique name. Only after these does it write to the store.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString categories = QStringLiteral("categories");

// The program sends the status as "1" or "0"; numbers are taken too.
std::optional<int> status(const QJsonValue& value) {
    if (value.isString() &&
        (value.toString() == QLatin1String("1") || value.toString() == QLatin1String("0"))) {
        return value.toString().toInt();
    }
    if (value.isDouble() && (value.toInteger() == 0 || value.toInteger() == 1)) {
        return static_cast<int>(value.toInteger());
    }
    return std::nullopt;
}

// Names are compared exactly, so "Tea" and "tea" count as different. An update passes its own id
// as exceptId: saving category 5 under its unchanged name is then not refused because of its own
// row.
bool nameTaken(DevAccountServer& server, qint64 owner, const QString& name, qint64 exceptId) {
    for (const QJsonValue& row : server.store().list(owner, categories)) {
        const QJsonObject category = row.toObject();
        if (category.value(QStringLiteral("name")).toString() == name &&
            category.value(QStringLiteral("id")).toInteger() != exceptId) {
            return true;
        }
    }
    return false;
}

DevResponse saveCategory(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject fields = request.fields();
    const QString name = fields.value(QStringLiteral("name")).toString().trimmed();
    const auto active = status(fields.value(QStringLiteral("status")));
    if (name.isEmpty() || !active) {
        return DevResponse::failure(
            422, QStringLiteral("A category needs a name and a status of \"1\" or \"0\"."));
    }
    // An unknown id is answered with 404 before the name is looked at. The update further down
    // also relies on this check, because it dereferences its result without testing it.
    if (id && !server.store().find(owner, categories, *id)) {
        return DevResponse::failure(404, QStringLiteral("Category not found."));
    }
    if (nameTaken(server, owner, name, id.value_or(0))) {
        return DevResponse::failure(422, QStringLiteral("The name has already been taken."));
    }
    QJsonObject category{{QStringLiteral("name"), name}, {QStringLiteral("status"), *active}};
    QJsonObject stored;
    if (id) {
        stored = *server.store().update(owner, categories, *id, category);
    } else {
        // Only a new category gets a creation time; an update hands over just the name and the
        // status.
        category.insert(QStringLiteral("createdOn"), DevStore::now());
        stored = server.store().insert(owner, categories, category);
    }
    stored.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, stored);
}
} // namespace

void registerCategoryRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/categories"), categories);
    CollectionRoutes::addSave(server, QStringLiteral("/categories"), saveCategory,
                              QStringLiteral("Category not found."));
    CollectionRoutes::addRemove(server, QStringLiteral("/categories"), categories,
                                QStringLiteral("Category not found."));
}
