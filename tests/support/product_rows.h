#pragma once

#include "core/shell/preferences.h"
#include "models/product.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"

#include <QString>

// Products and signed-in users for the tests of the product screens.
namespace test_support {

// A stored product, unsynced, with the SKU given, or "SKU-" and its name.
inline Product storeShopProduct(const QString& name, const QString& category = QStringLiteral("General"),
                                qint64 quantity = 10, const QString& sku = QString()) {
    Product product;
    product.name = name;
    product.sku = sku.isEmpty() ? QStringLiteral("SKU-") + name : sku;
    product.category = category;
    product.brand = QStringLiteral("House");
    product.purchasePrice = Money::fromWhole(80);
    product.salePrice = Money::fromWhole(100);
    product.unit = QStringLiteral("Pc");
    product.quantity = quantity;
    product.quantityAlert = 2;
    product.createdBy = QStringLiteral("owner");
    product.productType = QStringLiteral("Single");
    const qint64 id = LocalProductService::instance().addProduct(product);
    return *LocalProductService::instance().getProductById(id);
}

// A barcode label printed for the stored product, with its name and SKU: a scan of the value finds it.
inline void storeBarcodeLabel(qint64 productId, const QString& value) {
    const Product product = *LocalProductService::instance().getProductById(productId);
    GeneratedBarcode label;
    label.productId = productId;
    label.barcodeValue = value;
    label.productName = product.name;
    label.sku = product.sku;
    label.generatedAt = QStringLiteral("2026-01-01T10:00:00.000");
    LocalBarcodeService::instance().addBarcodes({label});
}

struct ProductRights {
    bool add = false;
    bool edit = false;
    bool remove = false;
};

// Signs in on this computer as the owner (named "owner"), or as a staff user (named "staff") who may
// view the products and has the given rights. Answers whether the session was restored.
inline bool signInForProducts(ShellFixture& shell, bool owner, ProductRights rights = {}) {
    const qint64 ownerId = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                 QStringLiteral("owner"));
    qint64 id = ownerId;
    if (!owner) {
        id = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"), QStringLiteral("staff"),
                                   ownerId);
        ShellFixture::grant(ownerId, id, QStringLiteral("products"), true);
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE permissions SET canAdd = ?, canEdit = ?, canDelete = ? "
                                        "WHERE subUserId = ?"),
                         {rights.add ? 1 : 0, rights.edit ? 1 : 0, rights.remove ? 1 : 0, id});
    }
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
    return runTask(shell.providers().user().restoreLocalSessionForPin());
}

} // namespace test_support

using test_support::ProductRights;
using test_support::signInForProducts;
using test_support::storeBarcodeLabel;
using test_support::storeShopProduct;
