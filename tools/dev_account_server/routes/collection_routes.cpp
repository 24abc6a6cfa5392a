/*
 * Registers the list, save and delete routes that several endpoint families share. Each function
 * stores a lambda in the server's router; when a signed-in request arrives, it calls the store
 * with the account's owner id, which limits the call to that shop.
 */
#include "routes/collection_routes.h"

#include "dev_account_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace CollectionRoutes {

void addList(DevAccountServer& server, const QString& path, const QString& collection) {
    // The lambda copies the collection name but holds the server by reference, so the server must
    // outlive its routes.
    server.addRoute(
        QStringLiteral("GET"), path, DevRouter::Access::SignedIn, [&server, collection](DevRequest& request) {
            return DevResponse::json(200, server.store().list(request.account->ownerId(), collection));
        });
}

void addSave(DevAccountServer& server, const QString& path, Save save, const QString& notFound) {
    // No id tells the save function to create a row.
    server.addRoute(QStringLiteral("POST"), path, DevRouter::Access::SignedIn,
                    [&server, save](DevRequest& request) { return save(server, request, std::nullopt); });
    server.addRoute(QStringLiteral("PUT"), path + QStringLiteral("/{id}"), DevRouter::Access::SignedIn,
                    [&server, save, notFound](DevRequest& request) {
                        // A path without a usable id ends here; whether a row with that id exists
                        // is left to save.
                        const auto id = request.idParam();
                        if (!id) {
                            return DevResponse::failure(404, notFound);
                        }
                        return save(server, request, id);
                    });
}

void addRemove(DevAccountServer& server, const QString& path, const QString& collection,
               const QString& notFound) {
    server.addRoute(QStringLiteral("DELETE"), path + QStringLiteral("/{id}"), DevRouter::Access::SignedIn,
                    [&server, collection, notFound](DevRequest& request) {
                        const auto id = request.idParam();
                        // The id is tested first, so it is dereferenced only when there is one.
                        if (!id || !server.store().remove(request.account->ownerId(), collection, *id)) {
                            return DevResponse::failure(404, notFound);
                        }
                        return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
                    });
}

} // namespace CollectionRoutes
