#include "providers/product_provider.h"

#include "core/app_error.h"
#include "core/csv_exporter.h"
#include "core/network_helper.h"
#include "core/product_form_rules.h"
#include "core/token_store.h"
#include "core/value_reader.h"
#include "providers/push_slot.h"
#include "providers/settings_provider.h"
#include "services/idempotency_key.h"
#include "services/database/database_reader.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/pending_delete_rule.h"
#include "services/server_side_services/remote_stock_movement_service.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

LocalProductService& productStore() {
    return LocalProductService::instance();
}

// What a create or an update sends of a stored product: its stored margin, description and
// discount included, so that the server never loses them.
ProductFormFields productFormOf(const Product& product, bool create) {
    ProductFormFields fields;
    fields.name = product.name;
    fields.sku = product.sku;
    fields.category = product.category;
    fields.brand = product.brand;
    fields.purchasePrice = RemoteProductService::amountText(product.purchasePrice);
    fields.salePrice = RemoteProductService::amountText(product.salePrice);
    fields.unit = product.unit;
    fields.quantity = QString::number(product.quantity);
    fields.quantityAlert = QString::number(product.quantityAlert);
    fields.productType = product.productType;
    if (create) {
        fields.status = product.status == 1 ? QStringLiteral("1") : QStringLiteral("0");
        fields.createdBy = product.createdBy;
    } else {
        fields.status = QString::number(product.status);
    }
    fields.margin = RemoteProductService::amountText(product.finalMargin());
    fields.description = product.description.value_or(QString());
    fields.discountValue = RemoteProductService::amountText(product.discountValue.value_or(0.0));
    return fields;
}

bool sameForm(const ProductFormFields& a, const ProductFormFields& b) {
    return a.name == b.name && a.sku == b.sku && a.category == b.category && a.brand == b.brand &&
           a.purchasePrice == b.purchasePrice && a.salePrice == b.salePrice && a.unit == b.unit &&
           a.quantity == b.quantity && a.quantityAlert == b.quantityAlert && a.productType == b.productType &&
           a.status == b.status && a.createdBy == b.createdBy && a.margin == b.margin &&
           a.description == b.description && a.discountValue == b.discountValue;
}

// The stored row, marked synced only when it still holds what was sent.
void markSentRow(qint64 id, const ProductFormFields& sent, bool create) {
    const std::optional<Product> now = productStore().getProductById(id);
    if (now && sameForm(productFormOf(*now, create), sent)) {
        productStore().updateSyncStatus(id);
    }
}

// Sends the stored row: a create when the server does not have it yet (only when allowed), else an
// update. A create answered without an id leaves the row unsynced; one answered for a row deleted
// here meanwhile has the server's new copy queued for deletion. Raises the server's failure.
QCoro::Task<void> sendProductRow(qint64 id, QString token, bool createIfNew) {
    const std::optional<Product> row = productStore().getProductById(id);
    if (!row || row->isSynced == 1) {
        co_return;
    }
    if (row->serverId) {
        const ProductFormFields fields = productFormOf(*row, false);
        co_await RemoteProductService::updateProduct(QString::number(*row->serverId), fields, token);
        markSentRow(id, fields, false);
        co_return;
    }
    if (!createIfNew) {
        co_return; // a later push creates it
    }
    const ProductFormFields fields = productFormOf(*row, true);
    const QString key = IdempotencyKey::forRow(QStringLiteral("products"), row->id, row->createdOn);
    const QJsonObject answer = co_await RemoteProductService::createProduct(fields, token, key);
    const std::optional<qint64> serverId =
        ValueReader::lenientOptionalInt(answer.value(QStringLiteral("id")).toVariant());
    if (!serverId) {
        qWarning().noquote() << "⚠️ Product sync: the server answered without an id for " + row->name;
        co_return;
    }
    if (!productStore().getProductById(id)) {
        LocalPendingDeleteService::instance().add(QString::fromLatin1(ProductProvider::pendingDeleteEntity),
                                                  *serverId);
        co_return;
    }
    productStore().updateServerId(id, *serverId);
    markSentRow(id, fields, true);
}

QCoro::Task<void> deleteProductOnServer(qint64 serverId, QString token) {
    co_await RemoteProductService::deleteProduct(serverId, token);
}

} // namespace

// Holds the one product request slot for as long as it lives.
class ProductProvider::SendSlot {
public:
    explicit SendSlot(ProductProvider* holder)
        : _holder(holder) {}
    ~SendSlot() {
        if (_holder) {
            _holder->_sending = false;
            ++_holder->_nowServing;
            ProductProvider* holder = _holder;
            QMetaObject::invokeMethod(
                holder, [holder] { emit holder->sendReleased(); }, Qt::QueuedConnection);
        }
    }
    SendSlot(const SendSlot&) = delete;
    SendSlot& operator=(const SendSlot&) = delete;

private:
    QPointer<ProductProvider> _holder;
};

ProductProvider::ProductProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

void ProductProvider::setSettingsProvider(SettingsProvider* settings) {
    _settings = settings;
}

SettingsProvider* ProductProvider::settingsProvider() const {
    return _settings;
}

QList<Product> ProductProvider::filteredProducts() const {
    QList<Product> products;
    products.reserve(_filtered.size());
    for (const int position : _filtered) {
        products.append(_search.at(position));
    }
    return products;
}

std::optional<Product> ProductProvider::productWithId(qint64 id) const {
    if (const std::optional<int> position = _search.indexOfId(id)) {
        return _search.at(*position);
    }
    return std::nullopt;
}

std::optional<Product> ProductProvider::productWithSku(const QString& sku) const {
    if (const std::optional<int> position = _search.indexOfSku(sku)) {
        return _search.at(*position);
    }
    return std::nullopt;
}

void ProductProvider::init() {
    productStore().init();
}

void ProductProvider::_fail(const QString& message) {
    _error = message;
    emit changed();
}

// ---- the list and its view ----

namespace {
// Every stored product with its search keys, read on the database reader's thread.
QCoro::Task<ProductSearch> readCatalogue(qsizetype expected) {
    std::function<ProductSearch(SQLite::Database&)> read = [expected](SQLite::Database& db) {
        ProductSearch loaded;
        loaded.reserve(expected);
        productStore().forEachProduct(db,
                                      [&loaded](Product&& product) { loaded.append(std::move(product)); });
        return loaded;
    };
    co_return co_await DatabaseReader::read(std::move(read));
}
} // namespace

QCoro::Task<void> ProductProvider::loadProducts() {
    QPointer<ProductProvider> self(this);
    const quint64 load = ++_lastLoad;
    _isLoading = true;
    _error.reset();
    emit changed();
    try {
        // Read and indexed on the database reader's thread; the list shown stays until the read
        // has succeeded, and is replaced in one step.
        ProductSearch loaded = co_await readCatalogue(_search.size());
        if (!self || load != _lastLoad) {
            co_return; // gone, or a later load replaces this one
        }
        if (loaded.size() > 0) {
            qInfo().noquote() << "✅ Loaded products from local DB";
        } else {
            const std::optional<QString> token = co_await NetworkHelper::syncToken();
            if (!self || load != _lastLoad) {
                co_return;
            }
            if (token) {
                const QJsonArray items = co_await RemoteProductService::getProducts(*token);
                if (!self || load != _lastLoad) {
                    co_return;
                }
                // A product deleted here whose deletion has not reached the server yet stays deleted.
                QSet<qint64> queued;
                for (const PendingDelete& entry : LocalPendingDeleteService::instance().getAll()) {
                    if (entry.entity == QLatin1String(pendingDeleteEntity)) {
                        queued.insert(entry.serverId);
                    }
                }
                QList<Product> pulled;
                for (const QJsonValue& item : items) {
                    QVariantMap map = item.toObject().toVariantMap();
                    const std::optional<qint64> serverId =
                        ValueReader::lenientOptionalInt(map.value(QStringLiteral("id")));
                    if (serverId && queued.contains(*serverId)) {
                        continue;
                    }
                    map.insert(QStringLiteral("serverId"), map.value(QStringLiteral("id")));
                    map.insert(QStringLiteral("isSynced"), 1);
                    pulled.append(Product::fromMap(map));
                }
                if (!pulled.isEmpty()) {
                    productStore().bulkInsertProducts(pulled);
                    // Read back, so that every product shown has its local id.
                    loaded = co_await readCatalogue(pulled.size());
                    if (!self || load != _lastLoad) {
                        co_return;
                    }
                }
            }
        }
        emit filteredAboutToReset();
        ProductSearch replaced = std::exchange(_search, std::move(loaded));
        _forgetNames();
        _rebuildFiltered();
        emit filteredReset();
        DatabaseReader::disposeOf(std::move(replaced));
        // Products changed here while the read ran may have been read before the change.
        const QSet<qint64> patched = std::exchange(_changedWhileLoading, {});
        for (const qint64 id : patched) {
            _patchRow(id);
        }
    } catch (const std::exception& error) {
        if (!self || load != _lastLoad) {
            co_return;
        }
        _error = QStringLiteral("Failed to load products: ") + AppError::messageOf(error);
    }
    _changedWhileLoading.clear();
    _isLoading = false;
    emit changed();
}

bool ProductProvider::_passes(const Product& product, const QString& loweredQuery) const {
    const QLatin1String all(allFilter);
    return (_categoryFilter == all || product.category == _categoryFilter) &&
           (_brandFilter == all || product.brand == _brandFilter) &&
           ProductSearch::productMatches(product, loweredQuery);
}

void ProductProvider::_applyFilters() {
    emit filteredAboutToReset();
    _rebuildFiltered();
    emit filteredReset();
    emit changed();
}

void ProductProvider::_rebuildFiltered() {
    const QList<int>& matches = _search.find(_searchQuery);
    const QLatin1String all(allFilter);
    if (_categoryFilter == all && _brandFilter == all) {
        _filtered = matches;
    } else {
        _filtered.clear();
        for (const int position : matches) {
            const Product& product = _search.at(position);
            if ((_categoryFilter == all || product.category == _categoryFilter) &&
                (_brandFilter == all || product.brand == _brandFilter)) {
                _filtered.append(position);
            }
        }
    }
}

void ProductProvider::setSearchQuery(const QString& query) {
    _searchQuery = query;
    _applyFilters();
}

void ProductProvider::setCategoryFilter(const QString& category) {
    _categoryFilter = category;
    _applyFilters();
}

void ProductProvider::setBrandFilter(const QString& brand) {
    _brandFilter = brand;
    _applyFilters();
}

void ProductProvider::_forgetNames() {
    _categories.reset();
    _brands.reset();
}

namespace {
QStringList distinctWithAll(const QList<Product>& products, QString Product::*field) {
    QStringList names{QString::fromLatin1(ProductProvider::allFilter)};
    QSet<QString> seen{names.first()};
    for (const Product& product : products) {
        const QString& name = product.*field;
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}
} // namespace

const QStringList& ProductProvider::getCategories() {
    if (!_categories) {
        _categories = distinctWithAll(_search.products(), &Product::category);
    }
    return *_categories;
}

const QStringList& ProductProvider::getBrands() {
    if (!_brands) {
        _brands = distinctWithAll(_search.products(), &Product::brand);
    }
    return *_brands;
}

void ProductProvider::_patchRow(qint64 id) {
    if (_isLoading) {
        // The load under way may have read the row before this change: it is patched again when the
        // load ends.
        _changedWhileLoading.insert(id);
    }
    std::optional<Product> stored;
    try {
        stored = productStore().getProductById(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Could not read product " + QString::number(id) + ": " + AppError::messageOf(error);
        return;
    }
    const std::optional<int> position = _search.indexOfId(id);
    const QString lowered = _searchQuery.toLower();
    if (!position) {
        if (!stored) {
            return;
        }
        const int added = _search.append(*stored);
        if (_categories && !_categories->contains(stored->category)) {
            _categories->append(stored->category);
        }
        if (_brands && !_brands->contains(stored->brand)) {
            _brands->append(stored->brand);
        }
        if (_passes(*stored, lowered)) {
            const int row = filteredCount();
            emit filteredRowAboutToBeInserted(row);
            _filtered.append(added);
            emit filteredRowInserted(row);
        }
        return;
    }

    auto place = std::lower_bound(_filtered.begin(), _filtered.end(), *position);
    const bool listed = place != _filtered.end() && *place == *position;
    const int row = static_cast<int>(place - _filtered.begin());
    if (!stored) {
        if (listed) {
            emit filteredRowAboutToBeRemoved(row);
        }
        _search.removeAt(*position);
        if (listed) {
            place = _filtered.erase(place);
        }
        for (auto later = place; later != _filtered.end(); ++later) {
            --*later;
        }
        _forgetNames();
        if (listed) {
            emit filteredRowRemoved(row);
        }
        return;
    }

    const Product& before = _search.at(*position);
    if (before.category != stored->category || before.brand != stored->brand) {
        _forgetNames();
    }
    const bool passes = _passes(*stored, lowered);
    if (listed && !passes) {
        emit filteredRowAboutToBeRemoved(row);
        _search.replace(*position, *stored);
        _filtered.erase(place);
        emit filteredRowRemoved(row);
        return;
    }
    _search.replace(*position, *stored);
    if (listed) {
        emit filteredRowChanged(row);
    } else if (passes) {
        emit filteredRowAboutToBeInserted(row);
        _filtered.insert(place, *position);
        emit filteredRowInserted(row);
    }
}

// ---- SKU ----

QString ProductProvider::generateSku(const QString& name) {
    QString company = QStringLiteral("PRD");
    if (_settings && _settings->settings() && _settings->settings()->companyName) {
        company = *_settings->settings()->companyName;
    }
    QString prefix = ProductFormRules::skuPart(company);
    if (prefix.isEmpty()) {
        // A company name without ASCII letters or digits (in Urdu script, say).
        prefix = QStringLiteral("PRD");
    }
    const QString candidate =
        ProductFormRules::skuCandidate(prefix, ProductFormRules::skuPart(name), productStore().countProducts() + 1);
    if (!productStore().skuExists(candidate)) {
        return candidate;
    }
    return ProductFormRules::skuFallback(prefix, QDateTime::currentMSecsSinceEpoch());
}

// ---- writes ----

QCoro::Task<bool> ProductProvider::_acquireSend() {
    QPointer<ProductProvider> self(this);
    const quint64 ticket = _nextTicket++;
    while (self && (self->_sending || ticket != self->_nowServing)) {
        co_await qCoro(this, &ProductProvider::sendReleased);
    }
    if (!self) {
        co_return false;
    }
    _sending = true;
    co_return true;
}

QCoro::Task<void> ProductProvider::_showAndSend(qint64 id, bool createIfNew, QString failureLead) {
    QPointer<ProductProvider> self(this);
    _patchRow(id);
    co_await _sendNow(id, createIfNew, failureLead);
    if (self) {
        _patchRow(id);
        emit changed();
    }
}

QCoro::Task<void> ProductProvider::_sendNow(qint64 id, bool createIfNew, QString failureLead) {
    QPointer<ProductProvider> self(this);
    try {
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (!self || !token) {
            co_return;
        }
        const bool acquired = co_await _acquireSend();
        if (!acquired) {
            co_return;
        }
        const SendSlot slot(this);
        co_await sendProductRow(id, *token, createIfNew);
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLead + AppError::messageOf(error);
    }
}

QCoro::Task<bool> ProductProvider::addProduct(Product product) {
    _error.reset();
    emit changed();
    qint64 id = 0;
    try {
        if (productStore().skuExists(product.sku)) {
            _fail(QStringLiteral("SKU already exists"));
            co_return false;
        }
        product.id.reset();
        product.serverId.reset();
        product.isSynced = 0;
        id = productStore().addProduct(product);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to add product: ") + AppError::messageOf(error));
        co_return false;
    }
    co_await _showAndSend(id, true, QStringLiteral("⚠️ Product sync failed: "));
    co_return true;
}

QCoro::Task<bool> ProductProvider::updateProduct(Product product) {
    _error.reset();
    emit changed();
    try {
        if (!product.id) {
            throw AppError(QStringLiteral("the product has no id"));
        }
        const std::optional<Product> stored = productStore().getProductById(*product.id);
        if (!stored) {
            _fail(QStringLiteral("Product not found"));
            co_return false;
        }
        if (product.sku != stored->sku && productStore().skuExists(product.sku)) {
            _fail(QStringLiteral("SKU already exists"));
            co_return false;
        }
        product.serverId = stored->serverId;
        product.createdOn = stored->createdOn;
        product.isSynced = 0;
        productStore().updateProduct(product);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Failed to update product: ") + AppError::messageOf(error));
        co_return false;
    }
    const qint64 id = *product.id;
    co_await _showAndSend(id, false, QStringLiteral("⚠️ Product update sync failed: "));
    co_return true;
}

QCoro::Task<bool> ProductProvider::deleteProduct(qint64 id) {
    QPointer<ProductProvider> self(this);
    _error.reset();
    emit changed();
    try {
        const std::optional<QString> token = co_await NetworkHelper::syncToken();
        if (!self) {
            co_return false;
        }
        // Read after the waits, so that a server id stored meanwhile is seen.
        const std::optional<Product> stored = productStore().getProductById(id);
        const std::optional<qint64> serverId = stored ? stored->serverId : std::nullopt;
        co_await PendingDeleteRule::deleteRow(
            QString::fromLatin1(pendingDeleteEntity), serverId, token,
            [serverId](QString bearer) { return deleteProductOnServer(serverId.value_or(0), bearer); },
            [id] { productStore().deleteProduct(id); });
    } catch (const std::exception& error) {
        if (self) {
            _fail(QStringLiteral("Failed to delete product: ") + AppError::messageOf(error));
        }
        co_return false;
    }
    if (self) {
        _patchRow(id);
        emit changed();
    }
    co_return true;
}

QCoro::Task<bool> ProductProvider::restockProduct(qint64 id, qint64 quantity) {
    try {
        productStore().restockProduct(id, quantity);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Restock failed: ") + AppError::messageOf(error));
        co_return false;
    }
    co_await _showAndSend(id, false, QStringLiteral("⚠️ Restock sync failed: "));
    co_return true;
}

// ---- reads and export ----

QCoro::Task<QList<RowMap>> ProductProvider::getStockHistory(Product product) {
    productStore().init();
    if (product.id && product.serverId) {
        const bool canSync = co_await NetworkHelper::canSync();
        if (canSync) {
            try {
                const std::optional<QString> token = co_await TokenStore::getToken();
                if (token) {
                    const QJsonArray movements =
                        co_await RemoteStockMovementService::getForProduct(*product.serverId, *token);
                    productStore().cacheServerStockMovements(*product.id, movements);
                }
            } catch (const std::exception& error) {
                qWarning().noquote() << "⚠️ Could not refresh stock history: " + AppError::messageOf(error);
            }
        }
    }
    co_return productStore().getStockMovements(product.id.value_or(-1));
}

QCoro::Task<bool> ProductProvider::exportProductsToCSV() {
    _isExporting = true;
    _error.reset();
    emit changed();
    QList<Product> products = filteredProducts();
    if (products.isEmpty()) {
        products = _search.products();
    }
    bool exported = false;
    if (products.isEmpty()) {
        _error = QStringLiteral("No products to export");
    } else {
        try {
            exported = CSVExporter::exportProductsToCSV(products);
            if (!exported) {
                _error = QStringLiteral("Failed to export CSV file");
            }
        } catch (const std::exception& error) {
            _error = QStringLiteral("Export error: ") + AppError::messageOf(error);
        }
    }
    _isExporting = false;
    emit changed();
    co_return exported;
}

// ---- pushes ----

QCoro::Task<bool> ProductProvider::_waitForOtherPush(bool stockMovements) {
    QPointer<ProductProvider> self(this);
    while (self && (stockMovements ? self->_movementPushRunning : self->_pushRunning)) {
        co_await qCoro(this, &ProductProvider::pushFinished);
    }
    co_return !self.isNull();
}

QCoro::Task<void> ProductProvider::syncUnsyncedProducts() {
    QPointer<ProductProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    if (_pushRunning) {
        // Join the push that runs: it sends what was unsent when it began.
        co_await _waitForOtherPush(false);
        co_return;
    }
    const PushSlot push(this, &ProductProvider::_pushRunning);
    const QList<Product> unsynced = productStore().getUnsyncedProducts();
    for (const Product& product : unsynced) {
        if (!product.id) {
            continue;
        }
        const bool acquired = co_await _acquireSend();
        if (!acquired) {
            co_return;
        }
        const SendSlot slot(this);
        try {
            co_await sendProductRow(*product.id, *token, true);
        } catch (const std::exception& error) {
            qWarning().noquote() << "❌ Sync failed for " + product.name + ": " + AppError::messageOf(error);
        }
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<void> ProductProvider::syncUnsyncedStockMovements() {
    QPointer<ProductProvider> self(this);
    const std::optional<QString> token = co_await NetworkHelper::syncToken();
    if (!self || !token) {
        co_return;
    }
    if (_movementPushRunning) {
        co_await _waitForOtherPush(true);
        co_return;
    }
    const PushSlot push(this, &ProductProvider::_movementPushRunning);
    productStore().init();
    const QList<RowMap> rows = productStore().getUnsyncedStockMovements();
    if (rows.isEmpty()) {
        co_return;
    }
    const QHash<qint64, qint64> products = productStore().productServerIdsByLocalId();
    LocalPurchaseService::instance().init();
    const QHash<qint64, qint64> purchases = LocalPurchaseService::instance().purchaseServerIdsByLocalId();
    LocalSupplierLedgerService::instance().init();
    const QHash<qint64, qint64> returns = LocalSupplierLedgerService::instance().returnServerIdsByLocalId();

    QJsonArray movements;
    QList<qint64> sentRows;
    for (const RowMap& row : rows) {
        const std::optional<qint64> productId = ValueReader::lenientOptionalInt(row.value(QStringLiteral("productId")));
        if (!productId || !products.contains(*productId)) {
            continue; // its product is not on the server yet
        }
        QString reason = row.value(QStringLiteral("reason")).toString();
        if (ValueReader::isAbsent(row.value(QStringLiteral("reason")))) {
            reason = QStringLiteral("adjustment");
        }
        QJsonValue refId = QJsonValue::Null;
        const std::optional<qint64> localRef = ValueReader::lenientOptionalInt(row.value(QStringLiteral("refId")));
        const QHash<qint64, qint64>* references = nullptr;
        if (reason == QLatin1String("purchase")) {
            references = &purchases;
        } else if (reason == QLatin1String("supplier_return")) {
            references = &returns;
        }
        if (references != nullptr && localRef) {
            const auto found = references->constFind(*localRef);
            if (found == references->cend()) {
                continue; // its purchase or return is not on the server yet
            }
            refId = *found;
        }
        const QVariant note = row.value(QStringLiteral("note"));
        movements.append(QJsonObject{
            {QStringLiteral("productId"), products.value(*productId)},
            {QStringLiteral("change"), ValueReader::lenientInt(row.value(QStringLiteral("change")))},
            {QStringLiteral("reason"), reason},
            {QStringLiteral("refId"), refId},
            {QStringLiteral("note"), ValueReader::isAbsent(note) ? QJsonValue(QJsonValue::Null) : QJsonValue(note.toString())},
            {QStringLiteral("movedAt"), row.value(QStringLiteral("createdAt")).toString()},
            {QStringLiteral("clientKey"),
             IdempotencyKey::forRow(QStringLiteral("stock_movements"),
                                    ValueReader::lenientOptionalInt(row.value(QStringLiteral("id"))),
                                    row.value(QStringLiteral("createdAt")).toString())}});
        sentRows.append(row.value(QStringLiteral("id")).toLongLong());
    }
    if (sentRows.isEmpty()) {
        co_return;
    }
    try {
        const StockMovementBatchResult answer = co_await RemoteStockMovementService::createBatch(movements, *token);
        const qsizetype pairs = std::min(answer.indexes.size(), answer.ids.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            const qint64 position = answer.indexes.at(i);
            if (position >= 0 && position < sentRows.size()) {
                productStore().markStockMovementSynced(sentRows.at(position), answer.ids.at(i));
            }
        }
        qInfo().noquote() << "📦 Stock movements synced: " + QString::number(answer.indexes.size()) + "/" +
                                 QString::number(sentRows.size());
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Stock movement sync failed: " + AppError::messageOf(error);
    }
}
