#include "providers/product_suggestions.h"

#include "services/local_product_service.h"

void ProductSuggestions::load() {
    setProducts({});
    LocalProductService::instance().init();
    setProducts(LocalProductService::instance().getAllProducts());
}

void ProductSuggestions::setProducts(QList<Product> products) {
    QStringList keys;
    keys.reserve(products.size());
    for (const Product& product : products) {
        keys.append(product.name.toLower() + QChar(0x1F) + product.sku.toLower());
    }
    _products = std::move(products);
    _keys = std::move(keys);
}

QList<qsizetype> ProductSuggestions::match(const QString& text) const {
    QList<qsizetype> found;
    if (text.isEmpty()) {
        return found;
    }
    const QString needle = text.toLower();
    for (qsizetype i = 0; i < _keys.size(); ++i) {
        if (_keys.at(i).contains(needle)) {
            found.append(i);
        }
    }
    return found;
}
