#include "providers/product_provider.h"

#include "core/app_error.h"
#include "providers/settings_provider.h"
#include "services/local_product_service.h"

ProductProvider::ProductProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

QCoro::Task<bool> ProductProvider::updateProduct(Product product) {
    _error.reset();
    emit changed();
    try {
        if (!product.id) {
            throw AppError(QStringLiteral("the product has no id"));
        }
        LocalProductService& store = LocalProductService::instance();
        const std::optional<Product> stored = store.getProductById(*product.id);
        if (!stored) {
            _error = QStringLiteral("Product not found");
            emit changed();
            co_return false;
        }
        product.serverId = stored->serverId;
        product.createdOn = stored->createdOn;
        product.isSynced = 0;
        store.updateProduct(product);
    } catch (const std::exception& error) {
        _error = QStringLiteral("Failed to update product: ") + AppError::messageOf(error);
        emit changed();
        co_return false;
    }
    emit changed();
    co_return true;
}
