/*
 * Holds two lists read from the local store and derives the shown one from them in memory. A load
 * waits for a read on another thread, so further loads and refreshes of single products can come
 * in between; the load number and the set of changed ids settle which result stands. Changes of
 * tab, category or search only filter again, without reading the store.
 */
#include "providers/low_stock_provider.h"

#include "core/shell/app_error.h"
#include "services/database/database_reader.h"
#include "services/local_product_service.h"

#include <QDebug>
#include <QPointer>
#include <functional>
#include <utility>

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
    // A former place still fits, because the product was just taken out of this same list.
    qsizetype place = formerPlace;
    if (place < 0) {
        place = 0;
        // Used for a product new to this list: with ids 3, 7 and 9 held, id 8 stops at place 2,
        // before the 9. A missing id counts as 0.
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
    // With an alert level of 5, quantities 1 to 5 are low, 0 is out and 6 is neither; a negative
    // quantity is on neither list.
    return product.quantity >= 1 && product.quantity <= product.quantityAlert;
}

bool LowStockProvider::isOut(const Product& product) {
    return product.quantity == 0;
}

void LowStockProvider::init() {
    LocalProductService::instance().init();
}

QCoro::Task<bool> LowStockProvider::loadProducts() {
    // The provider can be destroyed while the read is awaited, so this pointer is checked before
    // any member is touched again.
    QPointer<LowStockProvider> self(this);
    const quint64 load = ++_lastLoad;
    _isLoading = true;
    _error.reset();
    emit changed();
    bool loaded = false;
    try {
        std::function<LocalProductService::StockLists(SQLite::Database&)> read = [](SQLite::Database& db) {
            return LocalProductService::instance().readStockLists(db);
        };
        LocalProductService::StockLists lists = co_await DatabaseReader::read(std::move(read));
        if (!self) {
            co_return false;
        }
        if (load != _lastLoad) {
            co_return true; // a later load replaces this one
        }
        DatabaseReader::disposeOf(std::exchange(_lowProducts, std::move(lists.low)));
        DatabaseReader::disposeOf(std::exchange(_outProducts, std::move(lists.out)));
        _categories = std::move(lists.categories);
        // Products saved while the read ran may have been read before the save.
        const QSet<qint64> changedMeanwhile = std::exchange(_changedWhileLoading, {});
        for (const qint64 id : changedMeanwhile) {
            placeProduct(id);
        }
        loaded = true;
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        // The failure of an overtaken load is not reported, and the loading flag and changed ids
        // are left to the later load.
        if (load != _lastLoad) {
            co_return true;
        }
        _error = QStringLiteral("Failed to load products: ") + AppError::messageOf(error);
        qWarning().noquote() << *_error;
    }
    // After a failed load too: the lists kept already had each refreshed product placed when it
    // was saved, so nothing needs repeating.
    _changedWhileLoading.clear();
    _isLoading = false;
    filterProducts();
    co_return loaded;
}

void LowStockProvider::refreshProduct(qint64 id) {
    placeProduct(id);
    filterProducts();
}

void LowStockProvider::placeProduct(qint64 id) {
    // The product is placed now and also noted, since the load under way may bring in its older
    // row and overwrite this one.
    if (_isLoading) {
        _changedWhileLoading.insert(id);
    }
    try {
        // Read before anything is taken out, so a failed read leaves the product where it was. A
        // product gone from the store is taken out and not put back.
        const std::optional<Product> product = LocalProductService::instance().getProductById(id);
        const qsizetype wasLow = takeLowStockProduct(_lowProducts, id);
        const qsizetype wasOut = takeLowStockProduct(_outProducts, id);
        if (product && isLow(*product)) {
            placeLowStockProduct(_lowProducts, *product, wasLow);
        } else if (product && isOut(*product)) {
            placeLowStockProduct(_outProducts, *product, wasOut);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << AppError::messageOf(error);
    }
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
    // The search ignores case and matches any part of the name, SKU or category, while the
    // category filter compares exactly.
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
