#pragma once

#include "core/values/iso_date_time.h"
#include "models/product.h"
#include "providers/product_search.h"
#include "services/local_product_service.h"

#include <QList>
#include <QString>
#include <QStringList>

// A catalogue longer than a product search looks through where it is asked (ProductSearch::
// nearbyLimit), so that a first word over it runs on the database reader: every 500th product a
// tea ("Green Tea 0", "Green Tea 500", ...), the one after it a milk of the category Dairy
// ("Milk 1", ...), the rest plain items of the category General; SKUs "BK-" and the number.
namespace test_support {

constexpr int longCatalogueSize = ProductSearch::nearbyLimit + 500;

inline QString longCatalogueName(int n) {
    if (n % 500 == 0) {
        return QStringLiteral("Green Tea %1").arg(n);
    }
    if (n % 500 == 1) {
        return QStringLiteral("Milk %1").arg(n);
    }
    return QStringLiteral("Item %1").arg(n);
}

// Stores the catalogue in one transaction, active and unsynced, 20 of each in stock.
inline void storeLongCatalogue() {
    QList<Product> products;
    products.reserve(longCatalogueSize);
    for (int n = 0; n < longCatalogueSize; ++n) {
        Product product;
        product.name = longCatalogueName(n);
        product.sku = QStringLiteral("BK-%1").arg(n);
        product.category = n % 500 == 1 ? QStringLiteral("Dairy") : QStringLiteral("General");
        product.brand = QStringLiteral("House");
        product.purchasePrice = Money::fromWhole(1);
        product.salePrice = Money::fromWhole(10);
        product.unit = QStringLiteral("pcs");
        product.quantity = 20;
        product.createdBy = QStringLiteral("owner");
        product.productType = QStringLiteral("standard");
        product.status = 1;
        product.createdOn = IsoDateTime::now();
        products.append(product);
    }
    LocalProductService::instance().bulkInsertProducts(products);
}

// The names of the stored products whose name, SKU or category holds the text, case ignored, in the
// store's order: the catalogue's search rule written out plainly.
inline QStringList storedMatches(const QString& text) {
    const QString lowered = text.toLower();
    QStringList names;
    for (const Product& product : LocalProductService::instance().getAllProducts()) {
        if (product.name.toLower().contains(lowered) || product.sku.toLower().contains(lowered) ||
            product.category.toLower().contains(lowered)) {
            names.append(product.name);
        }
    }
    return names;
}

} // namespace test_support

using test_support::longCatalogueName;
using test_support::longCatalogueSize;
using test_support::storedMatches;
using test_support::storeLongCatalogue;
