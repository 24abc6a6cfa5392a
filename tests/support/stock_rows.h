#pragma once

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QList>
#include <QString>
#include <SQLiteCpp/Transaction.h>

// A product row written straight into the open database, for tests of the stores that move stock.
namespace test_support {

// A synced product with the given name (its SKU "SKU-" and the name) and quantity; answers its id.
inline qint64 addProduct(const QString& name, int quantity) {
    return SqlRows::insert(DatabaseService::instance().database(), QStringLiteral("products"),
                           {{QStringLiteral("name"), name},
                            {QStringLiteral("sku"), QStringLiteral("SKU-") + name},
                            {QStringLiteral("category"), QStringLiteral("General")},
                            {QStringLiteral("brand"), QStringLiteral("House")},
                            {QStringLiteral("purchasePrice"), 10.0},
                            {QStringLiteral("salePrice"), 15.0},
                            {QStringLiteral("unit"), QStringLiteral("pcs")},
                            {QStringLiteral("quantity"), quantity},
                            {QStringLiteral("createdBy"), QStringLiteral("owner")},
                            {QStringLiteral("quantityAlert"), 2},
                            {QStringLiteral("productType"), QStringLiteral("product")},
                            {QStringLiteral("status"), 1},
                            {QStringLiteral("createdOn"), IsoDateTime::now()},
                            {QStringLiteral("isSynced"), 1}});
}

// count synced products written as addProduct writes them (named the prefix and their number), in
// one transaction: a catalogue of many products at once. Answers their ids in order.
inline QList<qint64> addProducts(const QString& prefix, int count) {
    SQLite::Transaction transaction(DatabaseService::instance().database());
    QList<qint64> ids;
    for (int n = 1; n <= count; ++n) {
        ids.append(addProduct(prefix + QString::number(n), 5));
    }
    transaction.commit();
    return ids;
}

// The stored quantity of the product; 0 when there is no such product.
inline qint64 quantityOf(qint64 productId) {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT quantity FROM products WHERE id = ?"), {productId});
}

} // namespace test_support

using test_support::addProduct;
using test_support::addProducts;
using test_support::quantityOf;
