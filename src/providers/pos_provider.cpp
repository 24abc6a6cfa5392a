/*
 * Runs the till: it holds the product list with its filtered grid, the cart and the figures of the
 * sale, and turns the cart into a stored order. The grid is a list of positions in the product
 * search, so both are replaced together, and counters let an overtaken load or search drop its
 * result. Cart changes recalculate the tax and then announce themselves. Placing an order stores
 * it first, clears the sale, reads the sold products again and only then starts the push to the
 * server, which the cashier does not wait for.
 */
#include "providers/pos_provider.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/iso_date_time.h"
#include "models/digital_transfer_terms.h"
#include "models/order_line_transfer.h"
#include "models/sale_tax.h"
#include "providers/order_push.h"
#include "providers/product_search_runner.h"
#include "providers/till_amount.h"
#include "services/database/database_reader.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "services/order_placement_service.h"
#include "services/order_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>

namespace {

// The product type alone decides. Service lines have no stock, are not merged in the cart and stay
// out of the goods subtotal handed to the tax.
bool isServiceLine(const CartItem& item) {
    return item.product.productType == QLatin1String("service");
}

// The order's lines as the orders table and the server keep them.
OrderLine orderLineOf(const CartItem& item) {
    OrderLine line;
    line.setProductId(item.product.serverId);
    line.setProductName(item.product.name);
    line.setPrice(PosProvider::unitPrice(item));
    line.setQuantity(item.quantity);
    line.setLineDiscount(item.lineDiscount);
    line.setTotal(PosProvider::lineTotal(item));
    line.setType(item.product.productType);
    // Only goods still without a server id carry the local one, which the order push exchanges
    // later. A service line's id is a time stamp made by addServiceToCart and names no catalogue
    // product.
    if (!isServiceLine(item) && !item.product.serverId && item.product.id) {
        line.setLocalProductId(*item.product.id);
    }
    if (item.accountId && item.digitalTxType) {
        // The figures its transaction records, for the receipt.
        const DigitalTransferTerms terms = DigitalTransferTerms::ofLine(item);
        line.setTransfer(OrderLineTransfer{terms.type, terms.amount, terms.fee});
    }
    return line;
}

// Refuses one more unit of the product when the cart holds inCart of it and its stock cannot cover it.
void refuseBeyondStock(const Product& product, qint64 inCart) {
    // With a stock of 3, a cart holding 2 may take one more and a cart holding 3 is refused. An
    // empty stock is told apart only for its clearer message.
    if (product.quantity < 1) {
        throw AppError(Lang::translate(QStringLiteral("%1 is out of stock")).arg(product.name));
    }
    if (inCart >= product.quantity) {
        throw AppError(Lang::translate(QStringLiteral("Only %1 available")).arg(product.quantity));
    }
}

QString customerNameOf(const std::optional<Customer>& customer) {
    return customer ? customer->fullName() : QStringLiteral("Walk in Customer");
}

// Refuses an amount the till does not take (a barcode that reached an amount field, say).
void refuseBeyondTillAmount(Money amount) {
    if (const std::optional<QString> refusal = TillAmount::refusal(amount)) {
        throw AppError(*refusal);
    }
}

// The amounts typed for a line at the till: a price over the catalogue's, its discount, and a service
// line's own amount (its transfer's amount, else its price) and fee.
QList<Money> typedAmountsOf(const CartItem& item) {
    // The discount is listed even when it is zero; the other amounts are listed only where the
    // line has them. A catalogue price of goods is left out, since nobody typed it at the till.
    QList<Money> typed{item.lineDiscount};
    if (item.customPrice) {
        typed.append(*item.customPrice);
    }
    if (isServiceLine(item)) {
        typed.append(item.transferAmount.value_or(item.product.salePrice));
    }
    if (item.fee) {
        typed.append(*item.fee);
    }
    return typed;
}

// What the cashier is told of the products of the sale's lines that a stored sale left at their
// stock; nothing when none.
std::optional<QString> stockNotLoweredText(const QList<OrderPlacementService::StockNotLowered>& lines,
                                           const QList<CartItem>& sold) {
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    QStringList products;
    for (const OrderPlacementService::StockNotLowered& line : lines) {
        // The number stands in when no sold line matches the product, so the message still names
        // something.
        QString name = QStringLiteral("#%1").arg(line.productId);
        for (const CartItem& item : sold) {
            if (item.product.id == line.productId) {
                name = item.product.name;
                break;
            }
        }
        products.append(QStringLiteral("%1 (%2)").arg(name, line.cause));
    }
    return Lang::translate(QStringLiteral("The sale is stored, but the stock was not lowered for: %1"))
        .arg(products.join(QStringLiteral(", ")));
}

} // namespace

PosProvider::PosProvider(QObject* parent)
    : QObject(parent)
    , ShownRows(this)
    , _orders(new OrderPush(this)) {
    // Signal to signal: listeners need to know only this provider, not the push behind it.
    connect(_orders, &SyncedListBase::pushFinished, this, &PosProvider::pushFinished);
}

// --- Products -----------------------------------------------------------------------------------

QCoro::Task<void> PosProvider::loadProducts() {
    // The provider may be destroyed while the read runs, so after the wait self is tested before
    // any member is touched.
    QPointer<PosProvider> self(this);
    // Each load takes a new number. A later load or releaseRows() raises it, and this one then
    // sees that its result is no longer wanted.
    const quint64 load = ++_lastLoad;
    _isLoading = true;
    emit changed();
    try {
        LocalProductService::instance().init();
        // Read and indexed on the database reader's thread; the list in use stays until the read has
        // succeeded, and is replaced in one step.
        const qsizetype expected = _search.size();
        std::function<ProductSearch(SQLite::Database&)> read = [expected](SQLite::Database& db) {
            ProductSearch loaded;
            loaded.reserve(expected);
            LocalProductService::instance().forEachActiveProduct(
                db, [&loaded](Product&& product) { loaded.append(std::move(product)); });
            // The categories made here too, off the interface thread.
            loaded.categories();
            return loaded;
        };
        ProductSearch loaded = co_await DatabaseReader::read(std::move(read));
        if (!self || load != _lastLoad) {
            // Gone, released, or a later load replaces this one: the list read is freed on the
            // reader's thread too, and its memory given back unless another load is under way.
            const bool forGood = !self || !_isLoading;
            DatabaseReader::disposeOf(std::move(loaded), forGood);
            co_return;
        }
        ProductSearch replaced = std::exchange(_search, std::move(loaded));
        _categories.reset();
        // The old positions belong to the replaced list. The new ones run 0, 1, 2 and so on, in
        // the ascending order that the row look-up in _refreshProducts needs.
        QList<int> all(_search.size());
        std::iota(all.begin(), all.end(), 0);
        _setFiltered(std::move(all));
        // Products sold while the read ran may have been read before the sale.
        _refreshProducts(QList<qint64>(_changedWhileLoading.cbegin(), _changedWhileLoading.cend()));
        DatabaseReader::disposeOf(std::move(replaced));
    } catch (const std::exception& error) {
        // An overtaken load fails silently, because the loading flag and the error now belong to
        // whoever raised the number.
        if (!self || load != _lastLoad) {
            co_return;
        }
        _error = QStringLiteral("Failed to load products: ") + AppError::messageOf(error);
        qWarning().noquote() << *_error;
    }
    _changedWhileLoading.clear();
    _isLoading = false;
    emit changed();
}

// Gives the product list back while it is not shown. Raising the load number makes a read under
// way throw its rows away when it returns, so they cannot fill the list again.
void PosProvider::releaseRows() {
    ++_lastLoad;
    _changedWhileLoading.clear();
    // With an empty list but a load under way, listeners must still hear that loading has ended,
    // so only the wholly idle case returns early.
    const bool wasLoading = std::exchange(_isLoading, false);
    if (_search.size() == 0 && !wasLoading) {
        return;
    }
    ProductSearch released = std::exchange(_search, ProductSearch());
    _categories.reset();
    _setFiltered({});
    emit changed();
    DatabaseReader::disposeOf(std::move(released), true);
}

QList<Product> PosProvider::filteredProducts() const {
    QList<Product> list;
    list.reserve(_filtered.size());
    for (const int position : _filtered) {
        list.append(_search.at(position));
    }
    return list;
}

// Built on first use and kept until a load, a release or a product refresh resets it. The
// reference is to that kept list, so a caller should not hold it across such a change.
const QStringList& PosProvider::categories() {
    if (!_categories) {
        // The search keeps its distinct categories across a sale's changes: this list is short.
        QStringList names{QString::fromLatin1(allCategories)};
        for (const QString& category : _search.categories()) {
            // A product without a category is found under "All" and by the search; an entry without
            // a name would be an empty tile.
            if (!category.trimmed().isEmpty()) {
                names.append(category);
            }
        }
        _categories = names;
    }
    return *_categories;
}

void PosProvider::_setFiltered(QList<int> positions) {
    // Raised with every new grid content, so that a text or barcode search still waiting finds its
    // number outdated and leaves the newer grid alone.
    ++_gridChanges;
    _filtered = std::move(positions);
    emit filteredReset();
}

// Walks the list from front to back, so the positions come out ascending. The category is
// remembered, and clearing a search text brings the grid back to it.
void PosProvider::filterByCategory(const QString& category) {
    _selectedCategory = category;
    QList<int> positions;
    const bool all = category == QLatin1String(allCategories);
    for (int position = 0; position < _search.size(); ++position) {
        if (all || _search.at(position).category == category) {
            positions.append(position);
        }
    }
    _setFiltered(std::move(positions));
    emit changed();
}

void PosProvider::_restoreCategory() {
    filterByCategory(_selectedCategory);
}

void PosProvider::searchProducts(const QString& text) {
    DetachedTask::start(findProducts(text), QStringLiteral("Product search"));
}

// Answers true when the grid now shows the result for this text, and false when the provider went
// or something else set the grid first.
QCoro::Task<bool> PosProvider::findProducts(QString text) {
    if (text.isEmpty()) {
        _restoreCategory();
        co_return true;
    }
    // The number identifies this search: typing another letter raises it, and the runner's check
    // then fails for the older text.
    const quint64 search = ++_gridChanges;
    const bool ready = co_await ProductSearchRunner::ready(
        this, [this]() -> ProductSearch& { return _search; }, text,
        [this, search] { return search == _gridChanges; });
    if (!ready) {
        co_return false; // gone, or the grid was set otherwise meanwhile
    }
    _setFiltered(_search.find(text));
    emit changed();
    co_return true;
}

QCoro::Task<bool> PosProvider::searchByBarcode(QString text) {
    // Raised before the look-up, so that a text search still under way cannot overwrite the
    // barcode's result.
    const quint64 search = ++_gridChanges;
    if (text.isEmpty()) {
        _restoreCategory();
        co_return true;
    }
    std::optional<qint64> productId = _labelledProduct(text);
    if (productId) {
        showProduct(productId);
        co_return true;
    }
    // No label is the text: every label is looked through for one that holds it, off this thread.
    QPointer<PosProvider> self(this);
    try {
        // The text is captured by value because the look-up runs on the reader's thread while this
        // coroutine is suspended.
        std::function<std::optional<qint64>(SQLite::Database&)> read = [text](SQLite::Database& db) {
            return LocalBarcodeService::instance().productIdForBarcodeFragment(db, text);
        };
        productId = co_await DatabaseReader::read(std::move(read));
    } catch (const std::exception& error) {
        // After a failure productId is still empty, so the grid is shown empty, just as for a
        // barcode nobody has.
        qWarning().noquote() << "Barcode look-up failed: " + AppError::messageOf(error);
    }
    if (!self || search != _gridChanges) {
        co_return false;
    }
    showProduct(productId);
    co_return true;
}

// No id, or an id that is not in the loaded list, gives an empty grid instead of leaving the
// former products standing as if they were the match.
void PosProvider::showProduct(std::optional<qint64> productId) {
    QList<int> positions;
    if (productId) {
        if (const std::optional<int> position = _search.indexOfId(*productId)) {
            positions.append(*position);
        }
    }
    _setFiltered(std::move(positions));
    emit changed();
}

// A failed look-up counts as no label, so the callers go on to their next way of finding the
// product.
std::optional<qint64> PosProvider::_labelledProduct(const QString& text) {
    try {
        return LocalBarcodeService::instance().productIdForBarcodeValue(text);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Barcode look-up failed: " + AppError::messageOf(error);
    }
    return std::nullopt;
}

// A label wins over a SKU. The SKU is tried when no label fits and also when the labelled product
// is not in the loaded list. Unlike searchByBarcode, this takes no partial match and leaves the
// grid as it is.
std::optional<Product> PosProvider::productForCode(const QString& code) const {
    if (code.isEmpty()) {
        return std::nullopt;
    }
    std::optional<int> position;
    if (const std::optional<qint64> productId = _labelledProduct(code)) {
        position = _search.indexOfId(*productId);
    }
    if (!position) {
        position = _search.indexOfSku(code);
    }
    if (!position) {
        return std::nullopt;
    }
    return _search.at(*position);
}

// Puts the stored state of a few products into the list in place, sparing a full load after each
// sale. Positions do not move, so the grid stays valid and only the shown rows are announced.
void PosProvider::_refreshProducts(const QList<qint64>& ids) {
    if (ids.isEmpty()) {
        return;
    }
    if (_isLoading) {
        // The load under way may have read them before this change: they are read again when it ends.
        for (const qint64 id : ids) {
            _changedWhileLoading.insert(id);
        }
    }
    QList<Product> stored;
    try {
        stored = LocalProductService::instance().getProductsByIds(ids);
    } catch (const std::exception& error) {
        // The list keeps its earlier figures then; the sale itself is already stored and is not
        // affected.
        qWarning().noquote() << "Sold products not read again: " + AppError::messageOf(error);
        return;
    }
    for (const Product& product : stored) {
        const std::optional<int> position = product.id ? _search.indexOfId(*product.id) : std::nullopt;
        if (!position) {
            continue;
        }
        // A product made inactive meanwhile stays shown until the next load.
        _search.replace(*position, product);
        // A binary search, which needs _filtered in ascending order. With positions 2, 5 and 9
        // shown, product 5 is row 1; product 6 lands on the 9, does not match and sends no signal.
        const auto row = std::lower_bound(_filtered.cbegin(), _filtered.cend(), *position);
        if (row != _filtered.cend() && *row == *position) {
            emit filteredRowChanged(static_cast<int>(row - _filtered.cbegin()));
        }
    }
    // A product read again may have another category than before, so the tile names are made anew
    // when next asked for.
    _categories.reset();
}

// --- The cart -----------------------------------------------------------------------------------

Money PosProvider::unitPrice(const CartItem& item) {
    // A custom price of zero is still a price: only an absent one falls back to the catalogue's.
    return item.customPrice.value_or(item.product.salePrice);
}

// Floored at zero because the discount can outgrow the line: 250 off three units at 100 leaves 50,
// but after the quantity drops to 1 the sum would be -150.
Money PosProvider::lineTotal(const CartItem& item) {
    const Money total = unitPrice(item).times(item.quantity) - item.lineDiscount;
    return total.isNegative() ? Money() : total;
}

void PosProvider::addToCart(const Product& product) {
    const auto line = std::find_if(_items.begin(), _items.end(), [&product](const CartItem& item) {
        return !isServiceLine(item) && item.product.id == product.id;
    });
    // Checked before the cart is touched, so the exception leaves the cart as it was. The quantity
    // already in the line counts: the unit asked for comes on top of it.
    refuseBeyondStock(product, line == _items.end() ? 0 : line->quantity);
    if (line == _items.end()) {
        CartItem item;
        // The line keeps its own copy of the product, so a later refresh of the list does not
        // change the name or price of what is already in the cart.
        item.product = product;
        item.quantity = 1;
        _items.append(item);
    } else {
        ++line->quantity;
    }
    recalculateTax();
    emit changed();
}

void PosProvider::addServiceToCart(const ServiceLine& line) {
    // What the cashier typed: a transfer's amount and fee, else the price.
    refuseBeyondTillAmount(line.transferAmount.value_or(line.price));
    if (line.fee) {
        refuseBeyondTillAmount(*line.fee);
    }
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    Product product;
    // The time only gives the line an id of its own. Nothing looks it up in the catalogue: a
    // service line is skipped wherever stock is checked or lowered.
    product.id = stamp;
    product.name = line.title;
    product.sku = QStringLiteral("SVC-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    product.category = QStringLiteral("Service");
    product.brand = QStringLiteral("Direct Service");
    product.purchasePrice = Money();
    product.salePrice = line.price;
    product.unit = QStringLiteral("service");
    product.quantity = 999;
    product.createdBy = QStringLiteral("system");
    product.description = line.description;
    product.discountValue = Money();
    product.quantityAlert = 0;
    product.productType = QStringLiteral("service");
    product.status = 1;
    product.createdOn = IsoDateTime::now();
    product.isSynced = 0;

    CartItem item;
    item.product = product;
    item.quantity = 1;
    item.simId = line.simId;
    item.packageId = line.packageId;
    item.accountId = line.accountId;
    item.digitalTxType = line.digitalTxType;
    item.fee = line.fee;
    item.transferAmount = line.transferAmount;
    item.paymentMode = line.paymentMode;
    item.feePaymentMethod = line.feePaymentMethod;
    item.customerPhone = line.customerPhone;
    // Done on the filled line before it joins the cart, so the tax is worked out from the settled
    // line.
    DigitalTransferTerms::settleLine(item);
    _items.append(item);
    recalculateTax();
    emit changed();
}

// Zero or less removes the line. Only an increase is measured against the stock, so a cashier can
// still lower a quantity after the stock has fallen below it.
void PosProvider::updateQuantity(int index, qint64 quantity) {
    if (index < 0 || index >= _items.size()) {
        return;
    }
    if (quantity <= 0) {
        removeItem(index);
        return;
    }
    const CartItem& line = _items.at(index);
    if (!isServiceLine(line) && quantity > line.quantity) {
        // The same stock as a card or a scan would be measured against.
        const std::optional<int> held = line.product.id ? _search.indexOfId(*line.product.id) : std::nullopt;
        // The check asks whether one more unit fits, so the units before the last are passed:
        // asking for 5 passes 4, which a stock of 4 refuses and a stock of 5 accepts.
        refuseBeyondStock(held ? _search.at(*held) : line.product, quantity - 1);
    }
    _items[index].quantity = quantity;
    recalculateTax();
    emit changed();
}

void PosProvider::removeItem(int index) {
    if (index < 0 || index >= _items.size()) {
        return;
    }
    _items.removeAt(index);
    recalculateTax();
    emit changed();
}

void PosProvider::setLineDiscount(int index, Money amount) {
    if (index < 0 || index >= _items.size()) {
        return;
    }
    // Must come before the clamp, which would otherwise turn a far too large amount into a
    // discount of the whole line without a word.
    refuseBeyondTillAmount(amount);
    CartItem& item = _items[index];
    const Money gross = unitPrice(item).times(item.quantity);
    // For a line of 300, a discount of 350 is kept as 300 and a negative one as 0.
    item.lineDiscount = Money::clamp(amount, Money(), Money::max(gross, Money()));
    recalculateTax();
    emit changed();
}

// A negative price is ignored without a message, while one beyond the till's limit throws. The
// line's discount is left as it is; lineTotal keeps the result from going below zero.
void PosProvider::updateItemPrice(int index, Money price) {
    if (index < 0 || index >= _items.size() || price.isNegative()) {
        return;
    }
    refuseBeyondTillAmount(price);
    _items[index].customPrice = price;
    recalculateTax();
    emit changed();
}

// Unreadable or negative text gives nothing instead of zero, so that the caller can tell a
// mistyped price from a real price of zero.
std::optional<Money> PosProvider::typedUnitPrice(QStringView text) {
    const std::optional<Money> price = Money::parse(text);
    if (!price || price->isNegative()) {
        return std::nullopt;
    }
    return price;
}

// Here unreadable or empty text simply means no discount.
Money PosProvider::typedDiscountAmount(QStringView text) {
    return Money::parse(text).value_or(Money());
}

// Removes only the lines. The customer, shipping and payment method stay; resetSale() clears those
// as well.
void PosProvider::clearCart() {
    _items.clear();
    recalculateTax();
    emit changed();
}

// --- The sale -----------------------------------------------------------------------------------

void PosProvider::setCustomer(const std::optional<Customer>& customer) {
    _customer = customer;
    emit changed();
}

void PosProvider::setPaymentMethod(const QString& method) {
    _paymentMethod = method;
    emit changed();
}

bool PosProvider::updateDiscount(Money amount) {
    refuseBeyondTillAmount(amount);
    // With a subtotal of 500, an amount of 600 is stored as 500 and the answer is true, telling
    // the caller that it was cut.
    const Money ceiling = Money::max(subTotal(), Money());
    _discount = Money::clamp(amount, Money(), ceiling);
    recalculateTax();
    emit changed();
    return amount > ceiling;
}

// Limited again at each reading, since lines may go after the discount was set. A discount of 400
// counts as 300 while the subtotal is 300, and as 400 again once it has grown back.
Money PosProvider::discount() const {
    return Money::clamp(_discount, Money(), Money::max(subTotal(), Money()));
}

Money PosProvider::subTotal() const {
    Money total;
    for (const CartItem& item : _items) {
        total += lineTotal(item);
    }
    return total;
}

Money PosProvider::goodsSubTotal() const {
    Money total;
    for (const CartItem& item : _items) {
        if (!isServiceLine(item)) {
            total += lineTotal(item);
        }
    }
    return total;
}

// The sum before rounding must hold the same terms as totalPayable(), or the total would not come
// out whole. When 240.30 rounds to 240, this is -0.30.
Money PosProvider::roundoff() const {
    if (!_roundoffEnabled) {
        return {};
    }
    const Money x = subTotal() + _shipping + _tax - discount();
    return x.roundedToWhole() - x;
}

Money PosProvider::totalPayable() const {
    return subTotal() + _shipping + _tax - discount() + roundoff();
}

void PosProvider::setSettings(const std::optional<Settings>& settings) {
    _settings = settings;
    recalculateTax();
    emit changed();
}

// To be called after each change of the lines, the discount or the settings, and before changed()
// is emitted, so that listeners read a tax that fits the cart. It emits nothing itself.
void PosProvider::recalculateTax() {
    _tax = SaleTax::of(goodsSubTotal(), subTotal(), discount(), SaleTax::rateOf(_settings));
}

// Holds only until the next recalculation: changing the cart, the discount or the settings
// replaces this amount.
void PosProvider::updateTax(Money amount) {
    _tax = amount;
    emit changed();
}

void PosProvider::refreshTax() {
    recalculateTax();
    emit changed();
}

void PosProvider::clearShipping() {
    _shipping = Money();
    emit changed();
}

// Lasts for the current sale; resetting the order state turns rounding on again.
void PosProvider::turnRoundoffOff() {
    _roundoffEnabled = false;
    emit changed();
}

std::optional<QString> PosProvider::cashReceivedRefusal(Money amount) const {
    // A sale of many units may come to more than any one amount typed at the till: its own total is
    // taken as paid.
    return amount > totalPayable() ? TillAmount::refusal(amount) : std::nullopt;
}

void PosProvider::setCashReceived(Money amount) {
    if (const std::optional<QString> refusal = cashReceivedRefusal(amount)) {
        throw AppError(*refusal);
    }
    _cashReceived = amount;
    // Worked out once, from the total of this moment, so the cash is to be set after the last
    // change of the sale. It is negative when less than the total was given.
    _change = amount - totalPayable();
    emit changed();
}

// Back to a fresh sale for the next customer. The settings and the permissions belong to the till,
// not to the sale, and stay.
void PosProvider::_resetOrderState() {
    _items.clear();
    _customer.reset();
    _paymentMethod = QString::fromLatin1(cashMethod);
    _shipping = Money();
    _tax = Money();
    _discount = Money();
    _cashReceived = Money();
    _change = Money();
    _roundoffEnabled = true;
    emit changed();
}

QString PosProvider::_nextOrderNumber() {
    // Milliseconds since the epoch, never the same twice in one run.
    _lastOrderStamp = std::max(QDateTime::currentMSecsSinceEpoch(), _lastOrderStamp + 1);
    return QStringLiteral("ORD") + QString::number(_lastOrderStamp);
}

std::optional<QString> PosProvider::saleRefusal() const {
    return TillRights::refusal(_permissions, TillRights::Action::sell);
}

// Gives the stored order, or nothing when none was stored. The reason is then in _error, except
// when a placement is already running, which is left to finish undisturbed.
std::optional<Order> PosProvider::placeOrder(std::optional<qint64> userId) {
    if (_isPlacingOrder) {
        return std::nullopt;
    }
    if (_items.isEmpty()) {
        _error = QStringLiteral("Cart is empty");
        emit changed();
        return std::nullopt;
    }
    // The server would refuse the order, and it would wait for ever: nothing is stored.
    if (const std::optional<QString> refused = saleRefusal()) {
        _error = refused;
        qWarning().noquote() << "Sale refused: " + *refused;
        emit changed();
        return std::nullopt;
    }
    // Set before the signal, so that a listener that calls placeOrder again from it gets nothing
    // instead of a second order.
    _isPlacingOrder = true;
    emit changed();

    const QDateTime now = QDateTime::currentDateTime();
    OrderPlacementService::Sale sale;
    // A reference into the sale: what is filled in here is what place() receives, and the id set
    // afterwards is on the order returned.
    Order& order = sale.order;
    order.userId = userId;
    order.orderNumber = _nextOrderNumber();
    order.customerId = _customer ? _customer->id : std::nullopt;
    order.customerName = customerNameOf(_customer);
    order.subtotal = subTotal();
    order.shipping = _shipping;
    order.tax = _tax;
    order.discount = discount();
    order.roundoff = roundoff();
    order.totalAmount = totalPayable();
    order.cashReceived = _cashReceived;
    order.changeAmount = _change;
    order.paymentMethod = _paymentMethod;
    order.status = QStringLiteral("completed");
    order.createdOn = now;

    QList<qint64> soldProducts;
    // Each line goes into the order, and beside that into what it moves: a SIM balance, an
    // account, or the stock. One service line can carry both a SIM debit and a transfer.
    for (const CartItem& item : std::as_const(_items)) {
        order.items.append(orderLineOf(item));
        if (isServiceLine(item)) {
            if (item.simId) {
                const Money total = lineTotal(item);
                ServiceTransaction load;
                load.simId = *item.simId;
                load.type = TransactionType::debit;
                load.category = TransactionCategory::load;
                load.amount = total;
                load.packageId = item.packageId;
                load.description = item.product.name;
                load.createdOn = now;
                sale.simDebits.append({*item.simId, total, load});
            }
            if (item.accountId && item.digitalTxType) {
                // The account moves by the transfer's own amounts, whatever the line was charged.
                DigitalTransaction transfer = DigitalTransferTerms::ofLine(item).transaction();
                transfer.accountId = *item.accountId;
                // The number typed for the transfer goes before the one on the customer's record,
                // since the money may be for somebody else's phone.
                if (item.customerPhone && !item.customerPhone->isEmpty()) {
                    transfer.customerPhone = item.customerPhone;
                } else if (_customer) {
                    transfer.customerPhone = _customer->phone;
                }
                transfer.description = item.product.description.value_or(item.product.name);
                transfer.createdOn = now;
                transfer.isSynced = 0;
                transfer.userId = userId;
                sale.transfers.append({transfer});
            }
        } else if (item.product.id) {
            sale.stock.append({*item.product.id, item.quantity});
            soldProducts.append(*item.product.id);
        }
    }

    // Cleared first, so that a warning from an earlier sale is not shown for this one.
    _stockNotLowered.reset();
    try {
        const OrderPlacementService::Placed placed = OrderPlacementService::place(sale);
        order.id = placed.orderId;
        // Needs the cart's lines for the product names, so it has to come before the order state
        // is reset.
        _stockNotLowered = stockNotLoweredText(placed.stockNotLowered, _items);
    } catch (const std::exception& error) {
        _error = AppError::messageOf(error);
        qWarning().noquote() << "Order not placed: " + *_error;
        // The cart and its figures are left untouched on failure, so the cashier can try again.
        // The flag must be released, or each later attempt would be turned away.
        _isPlacingOrder = false;
        emit changed();
        return std::nullopt;
    }
    order.isSynced = 0;

    _resetOrderState();
    // Brings the stock as stored after the sale into the list, so that the next scan is measured
    // against it.
    _refreshProducts(soldProducts);
    QList<qint64> debitedSims;
    for (const OrderPlacementService::SimDebit& debit : std::as_const(sale.simDebits)) {
        debitedSims.append(debit.simId);
    }
    QList<qint64> movedAccounts;
    for (const OrderPlacementService::Transfer& transfer : std::as_const(sale.transfers)) {
        movedAccounts.append(transfer.record.accountId);
    }
    if (!debitedSims.isEmpty() || !movedAccounts.isEmpty()) {
        emit serviceBalancesChanged(debitedSims, movedAccounts);
    }
    // Released before the push starts: the next sale can be placed while this order is still on
    // its way.
    _isPlacingOrder = false;
    emit changed();

    // The server gets the order afterwards, and the stock it lowered; the till does not wait for them.
    DetachedTask::start(_pushSale(this, !soldProducts.isEmpty()), QStringLiteral("Order push"));
    return order;
}

// Sends the orders first and the lowered stock after them. The provider may be gone after any
// wait, so the guarded pointer is tested again before each use. A sale of services alone has no
// stock to send.
QCoro::Task<void> PosProvider::_pushSale(QPointer<PosProvider> holder, bool stockLowered) {
    if (!holder) {
        co_return;
    }
    co_await holder->syncUnsyncedOrders();
    if (!holder || !stockLowered || !holder->_soldStockPush) {
        co_return;
    }
    // Kept here: the holder may go while the products travel.
    const StockPush push = holder->_soldStockPush;
    try {
        co_await push();
    } catch (const std::exception& error) {
        // The products stay unsent, counted on the sync button, for the next push.
        qWarning().noquote() << "Sold stock not sent: " + AppError::messageOf(error);
    }
}

// --- The order push -----------------------------------------------------------------------------

QCoro::Task<void> PosProvider::syncUnsyncedOrders() {
    // A caller that comes while a push runs joins it: it goes round once more for what was stored
    // meanwhile.
    try {
        // Failures end here in the log, so _pushSale goes on to the stock even when the orders
        // could not be read.
        co_await _orders->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Unsynced orders not read: " + AppError::messageOf(error);
    }
}

bool PosProvider::isPushing() const {
    return _orders->isPushing();
}

SyncedListBase& PosProvider::orderPush() {
    return *_orders;
}

// --- The sale as a held sale keeps it -----------------------------------------------------------

HeldCart PosProvider::heldCart() const {
    // The discount is kept as entered, not as limited to the subtotal. The tax is left out because
    // takeHeldCart works it out again under the settings of that time.
    HeldCart cart;
    cart.items = _items;
    cart.customer = _customer;
    cart.discount = _discount;
    cart.shipping = _shipping;
    cart.paymentMethod = _paymentMethod;
    return cart;
}

// Looks through the sale's discount and the typed amounts of each line, and gives the first
// refusal found. It changes nothing, so it can be asked before the held sale replaces the present
// one.
std::optional<QString> PosProvider::heldCartRefusal(const HeldCart& cart) {
    QList<Money> typed{cart.discount};
    for (const CartItem& item : cart.items) {
        typed.append(typedAmountsOf(item));
    }
    for (const Money amount : typed) {
        if (std::optional<QString> refusal = TillAmount::refusal(amount)) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Replaces the present lines instead of adding to them. The amounts are not checked here;
// heldCartRefusal answers that separately.
void PosProvider::takeHeldCart(const HeldCart& cart) {
    _items = cart.items;
    _customer = cart.customer;
    _discount = cart.discount;
    _shipping = cart.shipping;
    _paymentMethod = cart.paymentMethod;
    recalculateTax();
    emit changed();
}

void PosProvider::resetSale() {
    _resetOrderState();
}
