#include "dev_account_server.h"
#include "routes/collection_routes.h"
#include "routes/dev_routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString products = QStringLiteral("products");

// Form fields arrive as text; the stored product keeps numbers as numbers. Text that is not a number
// is kept as it came, so that the program's lenient reader is what decides.
QJsonValue number(const QJsonValue& value, bool whole) {
    if (!value.isString()) {
        return value;
    }
    bool ok = false;
    const QString text = value.toString().trimmed();
    if (whole) {
        const qint64 integer = text.toLongLong(&ok);
        if (ok) {
            return integer;
        }
    }
    const double real = text.toDouble(&ok);
    return ok ? QJsonValue(real) : value;
}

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

std::optional<QJsonObject> productWithSku(DevAccountServer& server, qint64 ownerId, const QString& sku) {
    for (const QJsonValue& row : server.store().list(ownerId, products)) {
        if (row.toObject().value(QStringLiteral("sku")).toString() == sku) {
            return row.toObject();
        }
    }
    return std::nullopt;
}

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

DevResponse updateProduct(DevAccountServer& server, DevRequest& request) {
    const qint64 owner = request.account->ownerId();
    const auto id = request.idParam();
    if (!id || !server.store().find(owner, products, *id)) {
        return DevResponse::failure(404, QStringLiteral("Product not found."));
    }
    QJsonObject changes = productFields(request.fields());
    changes.remove(QStringLiteral("createdBy"));
    const QString sku = changes.value(QStringLiteral("sku")).toString().trimmed();
    if (changes.contains(QStringLiteral("sku")) && sku.isEmpty()) {
        return DevResponse::failure(422, QStringLiteral("A product needs a SKU."));
    }
    if (const auto other = productWithSku(server, owner, sku);
        other && other->value(QStringLiteral("id")).toInteger() != *id) {
        return DevResponse::failure(409, QStringLiteral("Another product has this SKU."));
    }
    return DevResponse::json(200, withSuccess(*server.store().update(owner, products, *id, changes)));
}
} // namespace

void registerProductRoutes(DevAccountServer& server) {
    CollectionRoutes::addList(server, QStringLiteral("/products"), products);
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/products"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return createProduct(server, request); });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/products/{id}"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) { return updateProduct(server, request); });
    CollectionRoutes::addRemove(server, QStringLiteral("/products"), products,
                                QStringLiteral("Product not found."));
}
