#include "providers/reports/product_dictionary.h"

ProductDictionary::ProductDictionary(QList<Product> products)
    : _products(std::move(products)) {
    _byServerId.reserve(_products.size());
    _byLocalId.reserve(_products.size());
    _byName.reserve(_products.size());
    for (qsizetype i = 0; i < _products.size(); ++i) {
        const Product& product = _products.at(i);
        _byLocalId.insert(product.id, i);
        if (product.serverId) {
            _byServerId.insert(*product.serverId, i);
        }
        // A later product of the same name takes its place.
        _byName.insert(product.name.toLower(), i);
    }
}

const ProductDictionary::Product* ProductDictionary::at(const QHash<qint64, qsizetype>& index,
                                                        qint64 id) const {
    const auto found = index.constFind(id);
    return found == index.cend() ? nullptr : &_products.at(*found);
}

const ProductDictionary::Product* ProductDictionary::withServerId(qint64 serverId) const {
    return at(_byServerId, serverId);
}

const ProductDictionary::Product* ProductDictionary::withLocalId(qint64 id) const {
    return at(_byLocalId, id);
}

const ProductDictionary::Product* ProductDictionary::named(const QString& loweredName) const {
    const auto found = _byName.constFind(loweredName);
    return found == _byName.cend() ? nullptr : &_products.at(*found);
}

const ProductDictionary::Product* ProductDictionary::productOf(const std::optional<qint64>& productId,
                                                               const std::optional<qint64>& localProductId,
                                                               const QString& loweredName) const {
    if (productId) {
        if (const Product* product = withServerId(*productId)) {
            return product;
        }
    }
    if (localProductId) {
        return withLocalId(*localProductId);
    }
    if (productId) {
        return nullptr;
    }
    return named(loweredName);
}
