/*
 * Lists, creates, updates and deletes the products of the signed-in shop. Both create and update
 * first pass the body through productFields, which keeps known keys and turns form text into
 * numbers, and then look for another product with the same SKU. An update has one more gate: an
 * account without the "edit" right may send only what a sale changes, which saleStockRefusal
 * decides by comparing the request with the stored product.
 */
#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"
#include "routes/shop_access.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {
const QString products = QStringLiteral("products");

// Form fields arrive as text; the stored product keeps numbers as numbers. Text that is not a number
// is kept as it came, so that the program's lenient reader is what decides.
QJsonValue number(const QJsonValue& value, bool whole) {
    // Values that already have a JSON type, numbers included, pass through unchanged.
    if (!value.isString()) {
        return value;
    }
    bool ok = false;
    const QString text = value.toString().trimmed();
    // Whole numbers are tried as 64-bit integers first. "12" succeeds here, while "12.0" or "2.5"
    // fails and is read as a real number below, so asking for a whole number does not refuse a
    // fraction.
    if (whole) {
        const qint64 integer = text.toLongLong(&ok);
        if (ok) {
            return integer;
        }
    }
    const double real = text.toDouble(&ok);
    return ok ? QJsonValue(real) : value;
}

// A key the request lacks is left out of the result instead of being filled with a default. An
// update that sends only "quantity" thus yields a single change.
QJsonObject productFields(const QJsonObject& fields) {
    static const QStringList texts{QStringLiteral("name"),      QStringLiteral("sku"),
                                   QStringLiteral("category"),  QStringLiteral("brand"),
                                   QStringLiteral("unit"),      QStringLiteral("productType"),
                                   QStringLiteral("createdBy"), QStringLiteral("description")};
    static const QStringList amounts{QStringLiteral("purchasePrice"), QStringLiteral("salePrice"),
                                     QStringLiteral("margin"), QStringLiteral("discountValue")};
    static const QStringList wholes{QStringLiteral("quantity"), QStringLiteral("quantityAlert"),
                                    QStringLiteral("status")};
    QJsonObject product;
    for (const QString& key : texts) {
        if (fields.contains(key)) {
            product.insert(key, fields.value(key));
        }
    }
    for (const QString& key : amounts) {
        if (fields.contains(key)) {
            product.insert(key, number(fields.value(key), false));
        }
    }
    for (const QString& key : wholes) {
        if (fields.contains(key)) {
            product.insert(key, number(fields.value(key), true));
        }
    }
    return product;
}

// Answers the first of the shop's products whose SKU matches exactly, upper and lower case
// included.
std::optional<QJsonObject> productWithSku(DevAccountServer& server, qint64 ownerId, const QString& sku) {
    for (const QJsonValue& row : server.store().list(ownerId, products)) {
        if (row.toObject().value(QStringLiteral("sku")).toString() == sku) {
            return row.toObject();
        }
    }
    return std::nullopt;
}

// The product is taken by value, so the flag is added to the copy that is answered.
QJsonObject withSuccess(QJsonObject product) {
    product.insert(QStringLiteral("success"), true);
    return product;
}

DevResponse createProduct(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    QJsonObject product = productFields(request.fields());
    const QString name = product.value(QStringLiteral("name")).toString().trimmed();
    const QString sku = product.value(QStringLiteral("sku")).toString().trimmed();
    if (name.isEmpty() || sku.isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("A product needs a name and a SKU."));
    }
    // The 409 carries the id of the product already holding the SKU, so the caller learns which
    // one it collided with.
    if (const auto existing = productWithSku(server, owner, sku)) {
        QJsonObject answer{
            {QStringLiteral("success"), false},
            {QStringLiteral("message"), QStringLiteral("A product with this SKU already exists.")},
            {QStringLiteral("id"), existing->value(QStringLiteral("id"))}};
        return DevResponse::json(409, answer);
    }
    product.insert(QStringLiteral("createdOn"), DevStore::now());
    return DevResponse::json(200, withSuccess(server.store().insert(owner, products, product)));
}

// Whether a field sent holds what the product holds: numbers as numbers, texts as they are; a field
// the stored product lacks holds nothing (an empty text or 0).
bool holdsStored(const QJsonValue& stored, const QJsonValue& sent) {
    // If the product has no brand, a sent "" or 0 counts as unchanged, while "Acme" counts as a
    // change. Without this, a form that sends its blank fields along would be refused.
    if (stored.isUndefined() || stored.isNull()) {
        return (sent.isString() && sent.toString().isEmpty()) || (sent.isDouble() && sent.toDouble() == 0);
    }
    // Numbers are compared by value, so a stored 5 matches a sent 5.0. Form text has already been
    // converted by productFields.
    if (stored.isDouble() && sent.isDouble()) {
        return stored.toDouble() == sent.toDouble();
    }
    return stored == sent;
}

// What an account that may sell but not edit products may send of a product: the stock its sales
// lowered. Every other field as stored, and a whole quantity from 0 up to the stored one (the same
// one again is an update repeated after its answer was lost). The refusal, or nothing.
std::optional<DevResponse> saleStockRefusal(const QJsonObject& stored, const QJsonObject& changes) {
    const QString quantity = QStringLiteral("quantity");
    for (auto field = changes.constBegin(); field != changes.constEnd(); ++field) {
        // The quantity is left out of this comparison because it has its own rule below. The first
        // other field that differs ends the check and is named in the refusal.
        if (field.key() != quantity && !holdsStored(stored.value(field.key()), field.value())) {
            return DevResponse::failure(
                403, QStringLiteral("You have no \"edit\" right for products: only the stock a sale lowered "
                                    "may be sent, and this changes %1.")
                         .arg(field.key()));
        }
    }
    // With no quantity sent and all other fields as stored, there is nothing to refuse.
    if (!changes.contains(quantity)) {
        return std::nullopt;
    }
    const QJsonValue sent = changes.value(quantity);
    const double units = sent.toDouble(-1);
    // With 10 in stock, 7 and 10 pass, while 11, -1 and 2.5 are refused. A quantity that stayed
    // text is refused as well, and a stored product without a quantity counts as 0, which lets
    // only 0 through.
    if (!sent.isDouble() || units < 0 || units != std::trunc(units) ||
        units > stored.value(quantity).toDouble()) {
        return DevResponse::failure(
            403, QStringLiteral("You have no \"edit\" right for products: a sale only lowers the stock."));
    }
    return std::nullopt;
}

DevResponse updateProduct(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const auto id = request.idParam();
    // The stored product is needed for the sale check, and finding it also proves that the id is
    // set; the code below dereferences the id without testing it again.
    const std::optional<QJsonObject> stored = id ? server.store().find(owner, products, *id) : std::nullopt;
    if (!stored) {
        return DevResponse::failure(404, QStringLiteral("Product not found."));
    }
    QJsonObject changes = productFields(request.fields());
    // Removed before the sale check, so a sent "createdBy" neither changes the product nor causes
    // a refusal.
    changes.remove(QStringLiteral("createdBy"));
    // Let through by the right to sell (ShopAccess): only the stock a sale lowered.
    if (!ShopAccess::allows(server, *request.account, products, QStringLiteral("edit"))) {
        if (std::optional<DevResponse> refused = saleStockRefusal(*stored, changes)) {
            return *refused;
        }
    }
    const QString sku = changes.value(QStringLiteral("sku")).toString().trimmed();
    // Leaving the SKU out is allowed and does not touch the stored one; sending a blank one is
    // refused.
    if (changes.contains(QStringLiteral("sku")) && sku.isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("A product needs a SKU."));
    }
    // Product 8 may send its own SKU again, since a match with the same id is let through. A match
    // with a different id is a conflict.
    if (const auto other = productWithSku(server, owner, sku);
        other && other->value(QStringLiteral("id")).toInteger() != *id) {
        return DevResponse::failure(409, QStringLiteral("Another product has this SKU."));
    }
    return DevResponse::json(200, withSuccess(*server.store().update(owner, products, *id, changes)));
}
} // namespace

void registerProductRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/products"), products);
    // Create and update are registered directly because they are separate handlers without the id
    // parameter that CollectionRoutes::addSave expects; updateProduct reads the id from the
    // request itself.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/products"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createProduct(server, request); });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/products/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return updateProduct(server, request); });
    CollectionRoutes::addRemove(server, QStringLiteral("/products"), products,
                                QStringLiteral("Product not found."));
}
