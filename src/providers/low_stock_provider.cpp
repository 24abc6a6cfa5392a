#include "providers/low_stock_provider.h"

#include "core/app_error.h"
#include "services/local_product_service.h"

#include <QDebug>

namespace {
// Takes the product of the id out of the list; answers where it was, or -1.
qsizetype takeLowStockProduct(QList<Product>& list, qint64 id) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id) {
            list.removeAt(i);
            return i;
        }
    }
    return -1;
}

// Puts the product at its place in the store's order (by id), or back where it was.
void placeLowStockProduct(QList<Product>& list, const Product& product, qsizetype formerPlace) {
    qsizetype place = formerPlace;
    if (place < 0) {
        place = 0;
        while (place < list.size() && list.at(place).id.value_or(0) < product.id.value_or(0)) {
            ++place;
        }
    }
    list.insert(place, product);
}
} // namespace

LowStockProvider::LowStockProvider(QObject* parent)
    : QObject(parent) {}

bool LowStockProvider::isLow(const Product& product) {
    return product.quantity >= 1 && product.quantity <= product.quantityAlert;
}

bool LowStockProvider::isOut(const Product& product) {
    return product.quantity == 0;
}

void LowStockProvider::init() {
    LocalProductService::instance().init();
}

bool LowStockProvider::loadProducts() {
    _isLoading = true;
    _error.reset();
    emit changed();
    bool loaded = false;
    try {
        LocalProductService& store = LocalProductService::instance();
        QList<Product> low = store.getLowStockProducts();
        QList<Product> out = store.getOutOfStockProducts();
        QStringList categories = store.getProductCategories();
        _lowProducts = std::move(low);
        _outProducts = std::move(out);
        _categories = std::move(categories);
        loaded = true;
    } catch (const std::exception& error) {
        _error = QStringLiteral("Failed to load products: ") + AppError::messageOf(error);
        qWarning().noquote() << "❌ " + *_error;
    }
    _isLoading = false;
    filterProducts();
    return loaded;
}

void LowStockProvider::refreshProduct(qint64 id) {
    try {
        const std::optional<Product> product = LocalProductService::instance().getProductById(id);
        const qsizetype wasLow = takeLowStockProduct(_lowProducts, id);
        const qsizetype wasOut = takeLowStockProduct(_outProducts, id);
        if (product && isLow(*product)) {
            placeLowStockProduct(_lowProducts, *product, wasLow);
        } else if (product && isOut(*product)) {
            placeLowStockProduct(_outProducts, *product, wasOut);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ " + AppError::messageOf(error);
    }
    filterProducts();
}

void LowStockProvider::setTabType(bool lowStockTab) {
    _isLowStockTab = lowStockTab;
    filterProducts();
}

void LowStockProvider::setCategoryFilter(const QString& category) {
    _selectedCategory = category;
    filterProducts();
}

void LowStockProvider::setSearchQuery(const QString& query) {
    _searchQuery = query;
    filterProducts();
}

void LowStockProvider::toggleNotify(bool enabled) {
    _notifyEnabled = enabled;
    emit changed();
}

void LowStockProvider::filterProducts() {
    const QList<Product>& tab = _isLowStockTab ? _lowProducts : _outProducts;
    const bool allCategories = _selectedCategory == QLatin1String("All");
    const QString query = _searchQuery.toLower();
    QList<Product> kept;
    kept.reserve(tab.size());
    for (const Product& product : tab) {
        if (!allCategories && product.category != _selectedCategory) {
            continue;
        }
        if (!query.isEmpty() && !product.name.toLower().contains(query) &&
            !product.sku.toLower().contains(query) && !product.category.toLower().contains(query)) {
            continue;
        }
        kept.append(product);
    }
    _filteredProducts = std::move(kept);
    emit changed();
}
