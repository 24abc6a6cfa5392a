#pragma once

#include "dev_response.h"

#include <QString>
#include <optional>

class DevAccountServer;
struct DevRequest;

// The routes that families register alike over one collection of the store, for the signed-in shop.
namespace CollectionRoutes {

// Creates (no id) or updates (the id of the path) one row of a family and answers it.
using Save = DevResponse (*)(DevAccountServer& server, DevRequest& request, std::optional<qint64> id);

// GET path: the shop's rows of the collection.
void addList(DevAccountServer& server, const QString& path, const QString& collection);
// POST path creates; PUT path/{id} updates, answering 404 with the notFound text when the path holds
// no id.
void addSave(DevAccountServer& server, const QString& path, Save save, const QString& notFound);
// DELETE path/{id}: removes the shop's row and answers {"success": true}; 404 with the notFound text
// when the shop has no such row.
void addRemove(DevAccountServer& server, const QString& path, const QString& collection,
               const QString& notFound);

} // namespace CollectionRoutes
