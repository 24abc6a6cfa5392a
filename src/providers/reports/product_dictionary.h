#pragma once

#include "services/local_report_service.h"
#include "services/product_places.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

// The products the reports look an order line's product up in. A line names its product by an id:
// "productId", the product's server id, or, for a product sold before it reached the server,
// "localProductId", its local id. Only a line that carries no id at all (lines of older builds) is
// looked up by its name, letter case aside; of two products of one name the one read later answers.
// Made once from a product list (the reports keep it as long as the file is unchanged), then only
// read (from any thread). The names are lower-cased and indexed only when a line without an id asks.
class ProductDictionary {
public:
    using Product = LocalReportService::ProductFacts;

    ProductDictionary();
    explicit ProductDictionary(QList<Product> products);

    const QList<Product>& products() const { return _products; }
    // The products' places by id, for the reads that add lines up per product.
    const ProductPlaces& places() const { return _places; }

    // The product of an order line: by its ids first (the server's, then the local one); by its
    // lower-cased name only when it carries neither. Nothing when none is found.
    const Product* productOf(const std::optional<qint64>& productId,
                             const std::optional<qint64>& localProductId, const QString& loweredName) const;
    const Product* withServerId(qint64 serverId) const;
    const Product* withLocalId(qint64 id) const;
    const Product* named(const QString& loweredName) const;

private:
    const Product* at(qint32 place) const;

    QList<Product> _products;
    ProductPlaces _places;
    // Made on the first lookup by name.
    struct Names {
        std::once_flag made;
        QHash<QString, qsizetype> byName;
    };
    std::shared_ptr<Names> _names;
};
