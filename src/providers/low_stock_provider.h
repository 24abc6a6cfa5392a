#pragma once

#include "models/product.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The products that need restocking: those down to their alert level (1 <= quantity <= alert, the
// Low Stocks tab) and those with none left (quantity 0, the Out of Stocks tab), read straight from
// the local store, with the category filter and the search of the low-stock screen. It writes
// nothing. The tab, the filter and the search text stay as last set for the whole run.
class LowStockProvider : public QObject {
    Q_OBJECT
public:
    explicit LowStockProvider(QObject* parent = nullptr);

    // Low: at least one left and no more than the alert level (an alert of 0 or less is never low).
    static bool isLow(const Product& product);
    static bool isOut(const Product& product);

    const QList<Product>& lowProducts() const { return _lowProducts; }
    const QList<Product>& outProducts() const { return _outProducts; }
    // The shown tab's products that pass the category filter and the search, in the store's order.
    const QList<Product>& filteredProducts() const { return _filteredProducts; }
    // The distinct categories of all products (also those on neither tab), in the order first met.
    const QStringList& getCategories() const { return _categories; }

    bool isLowStockTab() const { return _isLowStockTab; }
    const QString& selectedCategory() const { return _selectedCategory; }
    const QString& searchQuery() const { return _searchQuery; }
    bool notifyEnabled() const { return _notifyEnabled; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& error() const { return _error; }

    // Readies the product store.
    void init();
    // Reads the two lists and the categories again, on the database reader's thread, and puts them in
    // place in one step. Never raises: a failure keeps the lists as they were and answers false, with
    // "Failed to load products: " and the cause in error(), so a caller that does not look (the home
    // dashboard) is not hurt by it. A load started later replaces this one (which then answers
    // true); a product refreshed while it read is refreshed again when it ends.
    QCoro::Task<bool> loadProducts();
    QCoro::Task<bool> refresh() { return loadProducts(); }
    // After one product was saved: reads its row again and puts it on the tab where it now belongs
    // (or on none), without reading the rest.
    void refreshProduct(qint64 id);

    void setTabType(bool lowStockTab);
    void setCategoryFilter(const QString& category);
    void setSearchQuery(const QString& query);
    void toggleNotify(bool enabled);

signals:
    void changed();

private:
    void filterProducts();
    // refreshProduct without the filtering.
    void placeProduct(qint64 id);

    QList<Product> _lowProducts;
    QList<Product> _outProducts;
    QList<Product> _filteredProducts;
    QStringList _categories;
    bool _isLowStockTab = true;
    QString _selectedCategory = QStringLiteral("All");
    QString _searchQuery;
    bool _notifyEnabled = true;
    bool _isLoading = false;
    // The number of the last load started; a load that ends with another number is dropped.
    quint64 _lastLoad = 0;
    // Products refreshed while a load was under way.
    QSet<qint64> _changedWhileLoading;
    std::optional<QString> _error;
};
