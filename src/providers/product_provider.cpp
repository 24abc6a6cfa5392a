#include "providers/product_provider.h"

#include "core/network/network_helper.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/product_form_rules.h"
#include "providers/product_search_runner.h"
#include "providers/settings_provider.h"
#include "providers/stock_movement_push.h"
#include "services/csv_exporter.h"
#include "services/csv_import_service.h"
#include "services/idempotency_key.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "services/server_side_services/remote_stock_movement_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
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
    fields.purchasePrice = RemoteProductService::amountText(product.purchasePrice.toDouble());
    fields.salePrice = RemoteProductService::amountText(product.salePrice.toDouble());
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
    fields.margin = RemoteProductService::amountText(product.finalMargin().toDouble());
    fields.description = product.description.value_or(QString());
    fields.discountValue =
        RemoteProductService::amountText(product.discountValue.value_or(Money()).toDouble());
    return fields;
}

bool sameForm(const ProductFormFields& a, const ProductFormFields& b) {
    return a.name == b.name && a.sku == b.sku && a.category == b.category && a.brand == b.brand &&
           a.purchasePrice == b.purchasePrice && a.salePrice == b.salePrice && a.unit == b.unit &&
           a.quantity == b.quantity && a.quantityAlert == b.quantityAlert && a.productType == b.productType &&
           a.status == b.status && a.createdBy == b.createdBy && a.margin == b.margin &&
           a.description == b.description && a.discountValue == b.discountValue;
}

// Whether the product's update would change nothing on the server but a stock lowered by the sales
// made here since the server last took it (its sale base): the same server product, the same fields,
// and no more units than the server holds.
bool onlyLowersStock(const Product& product) {
    const std::optional<Product> base = productStore().saleBaseOf(*product.id);
    if (!base || base->serverId != product.serverId || product.quantity > base->quantity) {
        return false;
    }
    Product asHeld = product;
    asHeld.quantity = base->quantity;
    return sameForm(productFormOf(asHeld, false), productFormOf(*base, false));
}

} // namespace

// The catalogue as a synchronised list: its rows live in the search list, and the holder's view
// follows each row patched. An edit or a restock sends its product only when the server has it.
class ProductRows final : public SyncedList<Product, ProductSearch> {
public:
    using PatchView = std::function<void(qint64)>;
    using SearchText = std::function<QString()>;

    ProductRows(PatchView patchView, SearchText searchText, QObject* parent)
        : SyncedList({QString::fromLatin1(ProductProvider::pendingDeleteEntity), QStringLiteral("Product"),
                      QStringLiteral("product"), QStringLiteral("products"), QStringLiteral("products")},
                     parent)
        , _patchView(std::move(patchView))
        , _searchText(std::move(searchText)) {}

    static constexpr int pushPageSize = 50;

    void setPermissionTest(TillRights::PermissionTest test) { _permissions = std::move(test); }
    // The products the last push left for an account that may send them, by local id.
    const QMap<qint64, QString>& waitingForRights() const { return _waitingForRights; }

    ProductSearch& search() { return rowsHere(); }
    // A failure of the holder's own operations (a restock, an export) as the error text.
    void fail(const QString& message) { setError(message); }
    void forgetError() { clearError(); }

protected:
    bool tableEmpty() override { return productStore().countProducts() == 0; }
    // Each product is indexed as it is read (a reload is about as long as the list it replaces), and
    // the filters' categories and brands are gathered there too, and the search of the time is made.
    TableRead tableRead() const override {
        const qsizetype expected = rows().size();
        const QString searchText = _searchText();
        return [expected, searchText](SQLite::Database& db) {
            ProductSearch loaded;
            loaded.reserve(expected);
            productStore().forEachProduct(
                db, [&loaded](Product&& product) { loaded.append(std::move(product)); });
            loaded.categories();
            loaded.find(searchText);
            return loaded;
        };
    }
    std::optional<Product> readOne(qint64 id) override { return productStore().getProductById(id); }
    QList<Product> readUnsent() override { return productStore().getUnsyncedProducts(); }
    // A push reads its products a page at a time: thousands waiting (a CSV import) are not read at
    // once on the interface thread.
    QList<Product> readUnsentPage(std::optional<qint64> afterId) override {
        if (!afterId) {
            _waitingForRights.clear(); // a push looks at every unsent product again
        }
        return productStore().getUnsyncedProductsAfter(afterId.value_or(0), pushPageSize);
    }
    // What the server would refuse this account waits here, named, for an account that may send it:
    // a new product needs "products" add; a changed one "products" edit, or, when the change is only
    // the stock sales lowered, the right to sell ("sales" add), which the server takes for that much.
    bool waits(const Product& product) override {
        if (maySend(product)) {
            return false;
        }
        if (!_waitingForRights.contains(*product.id)) {
            qInfo().noquote()
                << QStringLiteral("Product %1 waits for an account that may send it").arg(*product.id);
        }
        _waitingForRights.insert(*product.id, product.name);
        return true;
    }
    qint64 storeNew(Product& product) override {
        if (productStore().skuExists(product.sku)) {
            throw RowRefused(QStringLiteral("SKU already exists"));
        }
        product.id.reset();
        product.serverId.reset();
        product.isSynced = 0;
        return productStore().addProduct(product);
    }
    // The fields as given, the server link and creation time as stored.
    void storeEdit(Product& product) override {
        const std::optional<Product> stored = productStore().getProductById(*product.id);
        if (!stored) {
            throw RowRefused(QStringLiteral("Product not found"));
        }
        if (product.sku != stored->sku && productStore().skuExists(product.sku)) {
            throw RowRefused(QStringLiteral("SKU already exists"));
        }
        product.serverId = stored->serverId;
        product.createdOn = stored->createdOn;
        product.isSynced = 0;
        productStore().updateProduct(product);
    }
    void deleteHere(qint64 id) override { productStore().deleteProduct(id); }
    // Synced only when the stored row still holds what was sent.
    bool markSent(const Product& sent, std::optional<qint64> serverId) override {
        const qint64 id = *sent.id;
        _waitingForRights.remove(id);
        if (serverId) {
            productStore().updateServerId(id, *serverId);
        }
        const bool create = serverId.has_value();
        const std::optional<Product> now = productStore().getProductById(id);
        if (now && sameForm(productFormOf(*now, create), productFormOf(sent, create))) {
            productStore().updateSyncStatus(id);
            return true;
        }
        return false;
    }

    // Each pulled product keeps the server's id as its local id and counts as synced.
    QCoro::Task<QList<Product>> fetchFromServer(QString token) override {
        const QJsonArray items = co_await RemoteProductService::getProducts(token);
        QList<Product> pulled;
        for (const QJsonValue& item : items) {
            pulled.append(Product::fromServerJson(item.toObject()));
        }
        co_return pulled;
    }
    void storePulled(const QList<Product>& rows) override { productStore().bulkInsertProducts(rows); }
    QCoro::Task<QJsonObject> createOnServer(Product row, QString token) override {
        const ProductFormFields fields = productFormOf(row, true);
        QJsonObject answer;
        const QString key = IdempotencyKey::forRow(QStringLiteral("products"), row.id, row.createdOn);
        answer = co_await RemoteProductService::createProduct(fields, token, key);
        co_return answer;
    }
    QCoro::Task<bool> updateOnServer(Product row, QString token) override {
        const ProductFormFields fields = productFormOf(row, false);
        const QString serverId = QString::number(*row.serverId);
        co_await RemoteProductService::updateProduct(serverId, fields, token);
        co_return true;
    }
    QCoro::Task<void> deleteOnServer(qint64 serverId, QString token) override {
        co_await RemoteProductService::deleteProduct(serverId, token);
    }
    // Stock movements not yet sent go under the product's server id before the server deletes it
    // (it takes no movement of a product it no longer has): its deletion waits in the queue, which a
    // push drains after the movements.
    bool deletionWaitsForPush(const Product& product) override {
        return productStore().hasUnsentStockMovements(*product.id);
    }

    void patchRow(qint64 id) override { _patchView(id); }
    bool showsBeforeSend() const override { return true; }
    QString nameInLog(const Product& product) const override { return product.name; }

private:
    bool maySend(const Product& product) const {
        if (!_permissions) {
            return true; // a holder on its own leaves it to the server
        }
        const QString products = QStringLiteral("products");
        if (!product.serverId) {
            return _permissions(products, QStringLiteral("add"));
        }
        return _permissions(products, QStringLiteral("edit")) ||
               (_permissions(QStringLiteral("sales"), QStringLiteral("add")) && onlyLowersStock(product));
    }

    PatchView _patchView;
    SearchText _searchText;
    TillRights::PermissionTest _permissions;
    QMap<qint64, QString> _waitingForRights;
};

ProductProvider::ProductProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _rows(new ProductRows(
          [this](qint64 id) {
              _patchRow(id);
              emit changed();
          },
          [this] { return _searchQuery; }, this))
    , _movementPush(new StockMovementPush(this)) {
    connect(_rows, &SyncedListBase::changed, this, &ProductProvider::changed);
    connect(_rows, &SyncedListBase::rowsAboutToBeReplaced, this, &ProductProvider::filteredAboutToReset);
    connect(_rows, &SyncedListBase::rowsReplaced, this, &ProductProvider::_rowsReplaced);
    connect(_rows, &SyncedListBase::pushFinished, this, &ProductProvider::pushFinished);
    connect(_movementPush, &SyncedListBase::pushFinished, this, &ProductProvider::pushFinished);
}

const QList<Product>& ProductProvider::allProducts() const {
    return _rows->rows().products();
}

const Product& ProductProvider::filteredAt(int row) const {
    return _rows->rows().at(_filtered.at(row));
}

bool ProductProvider::isLoading() const {
    return _rows->isLoading();
}

const std::optional<QString>& ProductProvider::error() const {
    return _rows->error();
}

bool ProductProvider::isPushing() const {
    return _rows->isPushing();
}

SyncedListBase& ProductProvider::syncedRows() const {
    return *_rows;
}

ProductSearch& ProductProvider::_search() const {
    return _rows->search();
}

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
        products.append(_search().at(position));
    }
    return products;
}

std::optional<Product> ProductProvider::productWithId(qint64 id) const {
    if (const std::optional<int> position = _search().indexOfId(id)) {
        return _search().at(*position);
    }
    return std::nullopt;
}

std::optional<Product> ProductProvider::productWithSku(const QString& sku) const {
    if (const std::optional<int> position = _search().indexOfSku(sku)) {
        return _search().at(*position);
    }
    return std::nullopt;
}

void ProductProvider::init() {
    productStore().init();
}

void ProductProvider::_fail(const QString& message) {
    _rows->fail(message);
}

// ---- the list and its view ----


QCoro::Task<void> ProductProvider::loadProducts() {
    co_await _rows->load();
}

void ProductProvider::_rowsReplaced() {
    _forgetNames();
    ++_filterAsks;
    if (_search().findsNearby(_searchQuery)) {
        _searching = false;
        _rebuildFiltered();
    } else {
        // The search was changed while the list was read: the view shows the matches of the search
        // made with the read until the new one is in.
        _searching = true;
        _showFiltered(_search().rememberedText().value_or(QString()), _search().rememberedMatches());
        DetachedTask::start(_filterAway(_filterAsks), QStringLiteral("Product search"));
    }
    emit filteredReset();
}

bool ProductProvider::_passes(const Product& product, const QString& loweredQuery) const {
    const QLatin1String all(allFilter);
    return (_categoryFilter == all || product.category == _categoryFilter) &&
           (_brandFilter == all || product.brand == _brandFilter) &&
           ProductSearch::productMatches(product, loweredQuery);
}

void ProductProvider::_applyFilters() {
    const quint64 asked = ++_filterAsks;
    if (!_search().findsNearby(_searchQuery)) {
        // The view keeps what it shows until the matches are in.
        _searching = true;
        emit changed();
        DetachedTask::start(_filterAway(asked), QStringLiteral("Product search"));
        return;
    }
    _searching = false;
    emit filteredAboutToReset();
    _rebuildFiltered();
    emit filteredReset();
    emit changed();
}

QCoro::Task<void> ProductProvider::_filterAway(quint64 asked) {
    const bool ready = co_await ProductSearchRunner::ready(
        this, [this]() -> ProductSearch& { return _search(); }, _searchQuery,
        [this, asked] { return asked == _filterAsks; });
    if (!ready) {
        co_return; // gone, or replaced by a later search, filter or load
    }
    _searching = false;
    emit filteredAboutToReset();
    _rebuildFiltered();
    emit filteredReset();
    emit changed();
}

void ProductProvider::_rebuildFiltered() {
    _showFiltered(_searchQuery.toLower(), _search().find(_searchQuery));
}

void ProductProvider::_showFiltered(const QString& loweredQuery, const QList<int>& matches) {
    _shownQuery = loweredQuery;
    const QLatin1String all(allFilter);
    if (_categoryFilter == all && _brandFilter == all) {
        _filtered = matches;
    } else {
        _filtered.clear();
        for (const int position : matches) {
            const Product& product = _search().at(position);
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
// "All", then the distinct names of the list but "All" itself, in their order.
QStringList withAll(const QStringList& distinct) {
    const QString all = QString::fromLatin1(ProductProvider::allFilter);
    QStringList names{all};
    names.reserve(distinct.size() + 1);
    for (const QString& name : distinct) {
        if (name != all) {
            names.append(name);
        }
    }
    return names;
}
} // namespace

const QStringList& ProductProvider::getCategories() {
    if (!_categories) {
        _categories = withAll(_search().categories());
    }
    return *_categories;
}

const QStringList& ProductProvider::getBrands() {
    if (!_brands) {
        _brands = withAll(_search().brands());
    }
    return *_brands;
}

void ProductProvider::_patchRow(qint64 id) {
    std::optional<Product> stored;
    try {
        stored = productStore().getProductById(id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Could not read product " + QString::number(id) + ": " +
                                    AppError::messageOf(error);
        return;
    }
    const std::optional<int> position = _search().indexOfId(id);
    const QString& lowered = _shownQuery;
    if (!position) {
        if (!stored) {
            return;
        }
        const int added = _search().append(*stored);
        _forgetNames();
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
        _search().removeAt(*position);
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

    _forgetNames();
    const bool passes = _passes(*stored, lowered);
    if (listed && !passes) {
        emit filteredRowAboutToBeRemoved(row);
        _search().replace(*position, *stored);
        _filtered.erase(place);
        emit filteredRowRemoved(row);
        return;
    }
    _search().replace(*position, *stored);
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

QCoro::Task<bool> ProductProvider::addProduct(Product product) {
    std::optional<qint64> id;
    id = co_await _rows->add(product);
    co_return id.has_value();
}

QCoro::Task<bool> ProductProvider::updateProduct(Product product) {
    return _rows->update(product);
}

QCoro::Task<bool> ProductProvider::deleteProduct(qint64 id) {
    return _rows->remove(id);
}

QCoro::Task<bool> ProductProvider::restockProduct(qint64 id, qint64 quantity) {
    QPointer<ProductProvider> self(this);
    try {
        productStore().restockProduct(id, quantity);
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Restock failed: ") + AppError::messageOf(error));
        co_return false;
    }
    _rows->patch(id);
    co_await _rows->sendNow(id, false, QStringLiteral("Restock sync failed: "));
    if (self) {
        _rows->patch(id);
    }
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
                qWarning().noquote() << "Could not refresh stock history: " + AppError::messageOf(error);
            }
        }
    }
    co_return productStore().getStockMovements(product.id.value_or(-1));
}

QCoro::Task<CsvImportResult> ProductProvider::importProductsFromCsv() {
    return CsvImportService::instance().importFromCsv();
}

QCoro::Task<bool> ProductProvider::exportProductsToCSV() {
    _isExporting = true;
    _rows->forgetError();
    emit changed();
    QList<Product> products = filteredProducts();
    if (products.isEmpty()) {
        products = _search().products();
    }
    bool exported = false;
    if (products.isEmpty()) {
        _fail(QStringLiteral("No products to export"));
    } else {
        try {
            exported = CSVExporter::exportProductsToCSV(products);
            if (!exported) {
                _fail(QStringLiteral("Failed to export CSV file"));
            }
        } catch (const std::exception& error) {
            _fail(QStringLiteral("Export error: ") + AppError::messageOf(error));
        }
    }
    _isExporting = false;
    emit changed();
    co_return exported;
}

// ---- pushes ----

QCoro::Task<void> ProductProvider::syncUnsyncedProducts() {
    co_await _rows->push();
}

void ProductProvider::setPermissionTest(TillRights::PermissionTest test) {
    _rows->setPermissionTest(test);
    _movementPush->setPermissionTest(std::move(test));
}

QStringList ProductProvider::productsWaitingForRights() const {
    QMap<qint64, QString> waiting = _rows->waitingForRights();
    waiting.insert(_movementPush->waitingForRights());
    return waiting.values();
}

QCoro::Task<void> ProductProvider::syncUnsyncedStockMovements() {
    co_await _movementPush->push();
}

SyncedListBase& ProductProvider::stockMovementRows() const {
    return *_movementPush;
}
