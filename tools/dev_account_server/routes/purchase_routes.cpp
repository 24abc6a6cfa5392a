/*
 * Serves a shop's purchases over HTTP: listing, saving and deleting them, with the header in one
 * collection and its item lines in another, tied by purchaseId. A save turns the body into a
 * header row, runs its checks, writes the header and then replaces the lines. Deleting removes the
 * header first and then its lines. Both collections are kept under the account's ownerId(), which
 * every store call here passes on.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"
#include "routes/field_values.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace FieldValues;

namespace {
const QString purchases = QStringLiteral("purchases");
const QString purchaseItems = QStringLiteral("purchase_items");
// Header amounts are copied from the body as they come: a totalAmount of 500 beside a subtotal of
// 100 is stored as 500, since nothing here adds them up.
const QStringList amountKeys{QStringLiteral("orderTax"),    QStringLiteral("discount"),
                             QStringLiteral("shipping"),    QStringLiteral("subtotal"),
                             QStringLiteral("totalAmount"), QStringLiteral("paidAmount"),
                             QStringLiteral("dueAmount")};
const QStringList lineAmountKeys{QStringLiteral("purchasePrice"), QStringLiteral("discount"),
                                 QStringLiteral("taxPercentage"), QStringLiteral("taxAmount"),
                                 QStringLiteral("unitCost"),      QStringLiteral("totalCost")};

// Builds the header from known members only, so others in the body, items included, never reach
// the stored row. A status that is missing or not a string becomes "Pending", while an empty
// string is kept.
QJsonObject purchaseFrom(const QJsonObject& body) {
    QJsonObject row{
        {QStringLiteral("supplierId"), integerOrNull(body.value(QStringLiteral("supplierId")))},
        {QStringLiteral("supplierName"), text(body.value(QStringLiteral("supplierName")))},
        {QStringLiteral("purchaseDate"), text(body.value(QStringLiteral("purchaseDate")))},
        {QStringLiteral("reference"), text(body.value(QStringLiteral("reference")))},
        {QStringLiteral("status"), body.value(QStringLiteral("status")).toString(QStringLiteral("Pending"))},
        {QStringLiteral("paymentStatus"),
         body.value(QStringLiteral("paymentStatus")).toString(QStringLiteral("Unpaid"))},
        {QStringLiteral("description"), textOrNull(body.value(QStringLiteral("description")))},
        {QStringLiteral("status_"), integer(body.value(QStringLiteral("status_"))).value_or(1)}};
    for (const QString& key : amountKeys) {
        row.insert(key, numberOrZero(body.value(key)));
    }
    return row;
}

// Replaces the purchase's whole set of lines rather than matching old with new. If purchase 7 has
// three lines and two are sent, three rows are removed and two inserted. An empty array just
// clears them, which the delete route relies on.
void storeLines(DevAccountServer& server, qint64 owner, qint64 purchaseId, const QJsonArray& lines) {
    for (const QJsonValue& row : server.store().list(owner, purchaseItems)) {
        if (row.toObject().value(QStringLiteral("purchaseId")).toInteger() == purchaseId) {
            server.store().remove(owner, purchaseItems,
                                  row.toObject().value(QStringLiteral("id")).toInteger());
        }
    }
    for (const QJsonValue& line : lines) {
        const QJsonObject item = line.toObject();
        QJsonObject stored{
            {QStringLiteral("purchaseId"), purchaseId},
            {QStringLiteral("productId"), integerOrNull(item.value(QStringLiteral("productId")))},
            {QStringLiteral("productName"), text(item.value(QStringLiteral("productName")))},
            {QStringLiteral("quantity"), integer(item.value(QStringLiteral("quantity"))).value_or(0)}};
        for (const QString& key : lineAmountKeys) {
            stored.insert(key, numberOrZero(item.value(key)));
        }
        server.store().insert(owner, purchaseItems, stored);
    }
}

// Creates a purchase when id is empty and updates that one otherwise. The checks come before the
// first write, so a 422 leaves the store as it was.
DevResponse savePurchase(DevAccountServer& server, DevRequest& request, std::optional<qint64> id) {
    const qint64 owner = request.account->ownerId();
    const QJsonObject body = request.fields();
    const QJsonObject row = purchaseFrom(body);
    // The trim serves this test only: a reference of spaces is refused, but the row is not changed
    // by it.
    if (row.value(QStringLiteral("reference")).toString().trimmed().isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("The reference is required."));
    }
    // The body names the supplier and the products by the server's ids, as the real server expects.
    const QJsonValue supplierId = row.value(QStringLiteral("supplierId"));
    if (!supplierId.isNull() && !server.store().find(owner, QStringLiteral("suppliers"), supplierId.toInteger())) {
        return DevResponse::failure(422, QStringLiteral("The selected supplier is invalid."));
    }
    // Uses the same conversion as storeLines, so the id looked up is the id stored. A line whose
    // product id converts to null skips the lookup.
    for (const QJsonValue& line : body.value(QStringLiteral("items")).toArray()) {
        const QJsonValue productId = integerOrNull(line.toObject().value(QStringLiteral("productId")));
        if (!productId.isNull() && !server.store().find(owner, QStringLiteral("products"), productId.toInteger())) {
            return DevResponse::failure(422, QStringLiteral("The selected product is invalid."));
        }
    }
    if (taken(server.store().list(owner, purchases), QStringLiteral("reference"),
              row.value(QStringLiteral("reference")).toString(), id)) {
        return DevResponse::failure(422, QStringLiteral("The reference has already been taken."));
    }
    QJsonObject saved;
    if (id) {
        const auto updated = server.store().update(owner, purchases, *id, row);
        // Returning here keeps lines from being written for a purchase that does not exist.
        if (!updated) {
            return DevResponse::failure(404, QStringLiteral("Purchase not found"));
        }
        saved = *updated;
    } else {
        QJsonObject created = row;
        // Set on creation only; an update's row carries no createdOn.
        created.insert(QStringLiteral("createdOn"), DevStore::now());
        saved = server.store().insert(owner, purchases, created);
    }
    // The id comes from the saved row because a new purchase has none before the insert. A body
    // without items leaves the purchase with no lines.
    storeLines(server, owner, saved.value(QStringLiteral("id")).toInteger(),
               body.value(QStringLiteral("items")).toArray());
    // Added after storing, so the flag is part of the reply and not of the record.
    saved.insert(QStringLiteral("success"), true);
    return DevResponse::json(200, saved);
}
} // namespace

void registerPurchaseRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/purchases"), purchases);
    CollectionRoutes::addSave(server, QStringLiteral("/purchases"), savePurchase,
                              QStringLiteral("Purchase not found"));
    // The handler holds the server by reference, so the server must outlive its routes.
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/purchases/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const qint64 owner = request.account->ownerId();
                        const auto id = request.idParam();
                        // The id is tested first, as an empty one must not be dereferenced. Lines
                        // are cleared only once the header's removal has succeeded.
                        if (!id || !server.store().remove(owner, purchases, *id)) {
                            return DevResponse::failure(404, QStringLiteral("Purchase not found"));
                        }
                        storeLines(server, owner, *id, {});
                        return DevResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
                    });
}
