#pragma once

#include "models/product.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class SettingsProvider;

// The products' state holder, as far as the shell and the low-stock quick edit need it: an empty search text,
// the category and brand filters "All", and the settings holder it reads prices and labels against. The
// catalogue builds the rest of it.
class ProductProvider : public QObject {
    Q_OBJECT
public:
    explicit ProductProvider(SettingsProvider* settings, QObject* parent = nullptr);

    // The root links the holder to the settings again whenever they change; no notification follows.
    void setSettingsProvider(SettingsProvider* settings) { _settings = settings; }
    SettingsProvider* settingsProvider() const { return _settings; }

    QString searchText() const { return _searchText; }
    QString categoryFilter() const { return _categoryFilter; }
    QString brandFilter() const { return _brandFilter; }

    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& error() const { return _error; }
    // Saves the product's fields over its stored row (its server link and creation time stay), as
    // not yet synced. False with "Product not found" or "Failed to update product: " and the cause in
    // error().
    QCoro::Task<bool> updateProduct(Product product);

signals:
    void changed();

private:
    QPointer<SettingsProvider> _settings;
    QString _searchText;
    QString _categoryFilter = QStringLiteral("All");
    QString _brandFilter = QStringLiteral("All");
    bool _isLoading = false;
    std::optional<QString> _error;
};
