#pragma once

#include "services/local_report_service.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The products the reports look an order line's product up in. A line names its product by an id:
// "productId", the product's server id, or, for a product sold before it reached the server,
// "localProductId", its local id. Only a line that carries no id at all (lines of older builds) is
// looked up by its name, letter case aside; of two products of one name the one read later answers.
// Made once from a product list, then only read (from any thread).
class ProductDictionary {
public:
    using Product = LocalReportService::ProductFacts;

    ProductDictionary() = default;
    explicit ProductDictionary(QList<Product> products);

    const QList<Product>& products() const { return _products; }

    // The product of an order line: by its ids first (the server's, then the local one); by its
    // lower-cased name only when it carries neither. Nothing when none is found.
    const Product* productOf(const std::optional<qint64>& productId,
                             const std::optional<qint64>& localProductId, const QString& loweredName) const;
    const Product* withServerId(qint64 serverId) const;
    const Product* withLocalId(qint64 id) const;
    const Product* named(const QString& loweredName) const;

private:
    const Product* at(const QHash<qint64, qsizetype>& index, qint64 id) const;

    QList<Product> _products;
    QHash<qint64, qsizetype> _byServerId;
    QHash<qint64, qsizetype> _byLocalId;
    QHash<QString, qsizetype> _byName;
};
