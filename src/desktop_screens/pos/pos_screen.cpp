#include "desktop_screens/pos/pos_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/shell/shortcut_context_manager.h"
#include "core/widgets/after_first_frame.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/marked_products.h"
#include "desktop_screens/pos/pos_footer.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "desktop_screens/pos/pos_sidebar.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "desktop_screens/pos/till_keys_to_search.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

PosScreen::PosScreen(const TillHolders& holders, QWidget* parent)
    : QWidget(parent)
    , _holders(holders)
    , _shown(holders.pos) {
    setObjectName(QStringLiteral("posScreen"));
    setProperty("surface", "page");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    _pos = &holders.pos;
    _shifts = &holders.shift;
    _users = &holders.user;
    PosShortcutTargets::attachScreen(this, this);

    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new PosHeader(holders, this);
    column->addWidget(_header);

    // Categories, then the search bar over the product cards.
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    _sidebar = new PosSidebar(*_pos, this);
    body->addWidget(_sidebar);
    auto* products = new QVBoxLayout;
    DesignScale::bind(this, [products](const DesignScale& scale) {
        products->setContentsMargins(scale.w(24), scale.h(24), scale.w(24), scale.h(12));
        products->setSpacing(scale.h(16));
    });
    _searchBar = new PosSearchBar(this);
    _search = _searchBar->field();
    products->addWidget(_searchBar);
    _marked = new MarkedProducts(*_pos, this);
    _model = new PosProductGridModel(*_pos, this);
    _model->setMarkedProducts(_marked);
    _grid = new PosProductGrid(this);
    _grid->setModel(_model);
    products->addWidget(_grid, 1);
    // The order panel is made at the next turn (_buildOrderList); its place is kept meanwhile.
    _orderSlot = new QWidget(this);
    _orderSlot->setMinimumWidth(orderPanelMinimumWidth);
    body->addLayout(products, 3);
    body->addWidget(_orderSlot, 2);
    _body = body;
    column->addLayout(body, 1);
    _footer = new PosFooter(this);
    column->addWidget(_footer);

    // Typing searches in the current mode once it pauses; the clear icon shows the category again at
    // once. Changing the mode keeps the text and the grid.
    connect(_search, &SearchField::searchRequested, this,
            [this](const QString& text) { _applySearch(text); });
    // Enter (a scanner ends each code with it) reaches the till through the shell's one Enter slot,
    // wherever the focus is; the service sale dialog holds the slot while it is open.
    ShortcutContextManager::setEnterHandler([this] { _scan(); }, this);
    // A code typed while a card, the categories or a button has the focus is looked up all the same;
    // one scanned into a field that takes an amount is added to the sale, never taken as the amount.
    _keys = new TillKeysToSearch(this, _search, *_pos);
    connect(_keys, &TillKeysToSearch::scanned, this, &PosScreen::_addScanned);
    connect(_keys, &TillKeysToSearch::cutCodeJoined, this, &PosScreen::_forgetCutCode);
    connect(_keys, &TillKeysToSearch::tailRefused, this, [this](const QString& tail, const QString& cut) {
        AppNotifier::warning(
            this, Lang::translate(QStringLiteral("%1 is not taken as an amount: it came right after the code %2"))
                      .arg(tail, cut));
    });
    connect(_search, &QLineEdit::textChanged, this, [this] { _showGridState(); });
    // What a person types makes the field's text a search again.
    connect(_search, &QLineEdit::textEdited, this, [this] { _scannedCode.clear(); });
    connect(_searchBar, &PosSearchBar::cleared, this, [this] {
        _search->cancelPendingSearch();
        _applySearch(QString());
    });
    // Every tap on a card adds a unit. Two quick taps reach the grid as a click and a double click
    // (the second press is taken for the double click and ends in no click of its own): the double
    // click is the second tap. The view's own activation is not listened to: the mouse gives it too,
    // on the double click or, where the desktop opens items on one click, on every click's release.
    connect(_grid, &QListView::clicked, this,
            [this](const QModelIndex& index) { _addProductToCart(index.row()); });
    connect(_grid, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { _addProductToCart(index.row()); });
    connect(_grid, &PosProductGrid::cardChosenByKey, this,
            [this](const QModelIndex& index) { _addProductToCart(index.row()); });
    connect(_pos, &PosProvider::changed, this, &PosScreen::_followTill);

    // The saved settings (tax) go to the till now and whenever they change.
    SettingsProvider* settings = &holders.settings;
    _pos->setSettings(settings->settings());
    connect(settings, &SettingsProvider::changed, this, [this, settings] { _pos->setSettings(settings->settings()); });
    // The cards write their prices as they are painted: another currency paints the shown ones again,
    // however many products the grid holds.
    connect(settings, &SettingsProvider::currencyChanged, _grid->viewport(), qOverload<>(&QWidget::update));
    DetachedTask::start(_pos->loadProducts(), QStringLiteral("Load products"));
    DetachedTask::start(_loadServices(), QStringLiteral("Load services"));
    _showGridState();
    AfterFirstFrame::run(this, [this] { _buildOrderList(); });
}

// The shortcuts stop asking this screen for its panel before its parts go, and the keys stop coming
// here: the focus moves while the parts go, and a code typed into a field then would be handed to a
// screen that is no more.
PosScreen::~PosScreen() {
    PosShortcutTargets::detachScreen(this);
    delete _keys;
}

PosOrderList* PosScreen::orderList() {
    _buildOrderList();
    return _orderList;
}

PosOrderListTarget* PosScreen::orderPanel() {
    return orderList();
}

// The screen's first turn makes, lays out and paints the rest of the till; the order panel, as much
// again, follows at the next turn (AfterFirstFrame), so that the opening never holds the window for
// both.
void PosScreen::_buildOrderList() {
    if (_orderList) {
        return;
    }
    _orderList = new PosOrderList(
        _holders.pos, _holders.heldSales, _holders.shift, &_holders.user,
        {&_holders.settings, &_holders.customer, &_holders.serviceModule, &_holders.digitalBanking}, this);
    // After a sale: its receipt preview, with the sale's own lines.
    connect(_orderList, &PosOrderList::receiptRequested, this,
            [this, settings = &_holders.settings](const Order& order, const QList<CartItem>& lines) {
                auto* receipt = new ReceiptDialog(order, lines, settings, this);
                receipt->setAttribute(Qt::WA_DeleteOnClose);
                receipt->open();
            });
    // A code typed into the order discount takes back what the panel said of the figure it made.
    connect(_keys, &TillKeysToSearch::fieldTakenBack, _orderList, &PosOrderList::takeBackWordsOf);
    _orderList->setMinimumWidth(orderPanelMinimumWidth);
    delete _body->replaceWidget(_orderSlot, _orderList);
    delete _orderSlot;
    _orderSlot = nullptr;
    // Shown with the screen now, not at the layout's next turn.
    _orderList->show();
}

QCoro::Task<void> PosScreen::_loadServices() {
    QPointer<PosScreen> self(this);
    QPointer<ServiceModuleProvider> sims(&_holders.serviceModule);
    QPointer<DigitalBankingProvider> accounts(&_holders.digitalBanking);
    std::optional<QString> failure;
    try {
        co_await sims->init();
        if (sims) {
            co_await sims->loadSims();
        }
        if (sims) {
            failure = sims->errorMessage();
        }
        if (sims && !failure) {
            co_await sims->loadPackages();
        }
        if (sims && !failure) {
            failure = sims->errorMessage();
        }
        if (accounts && !failure) {
            co_await accounts->init();
        }
        if (accounts && !failure) {
            co_await accounts->loadAccounts();
        }
        if (accounts && !failure) {
            failure = accounts->errorMessage();
        }
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    self->_servicesLoaded = true;
    // The till's messages are for the cashier in front of it, not over another screen.
    if (failure && self->isVisible()) {
        AppNotifier::error(self, Lang::translate(QStringLiteral("Initialization failed: %1")).arg(*failure));
    }
}

bool PosScreen::_isBarcodeMode() const {
    return _searchBar->mode() == SearchMode::barcode;
}

void PosScreen::focusSearch() {
    if (_search) {
        _search->setFocus();
        _search->selectAll();
    }
}

void PosScreen::_applySearch(const QString& text) {
    if (_isBarcodeMode()) {
        DetachedTask::start(_pos->searchByBarcode(text.trimmed()), QStringLiteral("Barcode search"));
    } else {
        _pos->searchProducts(text.trimmed());
    }
}

// Enter on what a person typed applies it at once (the pause is not waited for; in barcode mode the
// exact value comes first) and puts the grid's first product in the cart; the text is selected for
// the next scan. A scan's Enter never comes here (_addScanned); a later Enter on the code a scan left
// in the field goes by that code as the scan did, never by a part of a label. An empty grid adds
// nothing; a refused product leaves the cart as it was, without a message.
void PosScreen::_scan() {
    _search->cancelPendingSearch();
    const QString text = _search->text().trimmed();
    const bool scanned = !_scannedCode.isEmpty() && text == _scannedCode;
    DetachedTask::start(_addFirstFound(text, scanned), QStringLiteral("Enter"));
    _search->selectAll();
}

QCoro::Task<void> PosScreen::_addFirstFound(QString text, bool scanned) {
    bool shown = true;
    if (scanned) {
        // The product whose whole label or SKU the code is, alone, or nothing. While the products are
        // read, nothing: the scan's own code waits for them.
        if (_pos->isLoading()) {
            co_return;
        }
        const std::optional<Product> product = _pos->productForCode(text);
        _pos->showProduct(product ? product->id : std::nullopt);
    } else if (_isBarcodeMode()) {
        // A part of a label is looked for on the database reader; the grid may change meanwhile (a
        // scan, another search), and then this Enter adds nothing.
        QPointer<PosScreen> self(this);
        shown = co_await _pos->searchByBarcode(text);
        if (!self) {
            co_return;
        }
    } else {
        // A long search runs on the database reader; the grid may change meanwhile (a scan, another
        // search), and then this Enter adds nothing.
        QPointer<PosScreen> self(this);
        shown = co_await _pos->findProducts(text);
        if (!self) {
            co_return;
        }
    }
    if (shown && _pos->filteredCount() > 0) {
        try {
            _pos->addToCart(_pos->filteredAt(0));
        } catch (const std::exception& error) {
            qInfo().noquote() << "Enter: " + AppError::messageOf(error);
        }
    }
}

void PosScreen::_addScanned(const QString& code, const std::optional<Product>& product, bool intoAmount) {
    _search->setText(code);
    _scannedCode = code;
    _search->cancelPendingSearch();
    if (_pos->isLoading()) {
        // The products are being read (the till opened again, say): the code is added once they are.
        _scannedWhileLoading.append({code, intoAmount});
        _search->selectAll();
        return;
    }
    // The grid shows what the scan named, or nothing: the code is not searched for again.
    _pos->showProduct(product ? product->id : std::nullopt);
    if (product) {
        // Typed into an amount field, the code left the field as it was: the cashier is told what it
        // added instead.
        if (_add(*product) && intoAmount) {
            AppNotifier::success(
                this, Lang::translate(QStringLiteral("%1 added to cart (code %2)")).arg(product->name, code));
        }
    } else {
        const std::optional<quint64> toast = AppNotifier::show(
            this, Lang::translate(QStringLiteral("No product has the code %1")).arg(code), AppNotifType::warning);
        if (toast) {
            _noProductSaid = NoProductSaid{code, *toast};
        }
    }
    _search->selectAll();
}

void PosScreen::_forgetCutCode(const QString& cut) {
    if (_noProductSaid && _noProductSaid->code == cut) {
        AppNotifier::withdraw(std::exchange(_noProductSaid, std::nullopt)->toast);
    }
    // Scanned while the products were read: not said yet, and never to be.
    for (qsizetype index = _scannedWhileLoading.size() - 1; index >= 0; --index) {
        if (_scannedWhileLoading.at(index).code == cut) {
            _scannedWhileLoading.removeAt(index);
            break;
        }
    }
}

void PosScreen::_addProductToCart(int row) {
    if (row < 0 || row >= _pos->filteredCount()) {
        return;
    }
    const Product product = _pos->filteredAt(row);
    if (!_add(product)) {
        return;
    }
    if (product.id) {
        _marked->mark(*product.id);
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("%1 added to cart")).arg(product.name));
}

bool PosScreen::_add(const Product& product) {
    if (product.quantity <= 0) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("%1 is out of stock")).arg(product.name));
        return false;
    }
    try {
        _pos->addToCart(product);
    } catch (const std::exception& error) {
        QString message = AppError::messageOf(error);
        if (message.startsWith(QLatin1String("Exception: "))) {
            message.remove(0, 11);
        }
        AppNotifier::error(this, message);
        return false;
    }
    return true;
}

void PosScreen::_followTill() {
    // The products are read on another thread while the field stays open to typing (a scan at the
    // till's opening, say): a load that ends shows the whole list, so the text is searched again.
    const bool loaded = _wasLoading && !_pos->isLoading();
    _wasLoading = _pos->isLoading();
    if (loaded && !_search->text().trimmed().isEmpty()) {
        _applySearch(_search->text());
    }
    if (loaded) {
        // The codes scanned meanwhile, in their order; one that names no product is said now.
        for (const ScannedWhileLoading& scan : std::exchange(_scannedWhileLoading, {})) {
            _addScanned(scan.code, _pos->productForCode(scan.code), scan.intoAmount);
        }
    }
    _showGridState();
}

// The spinner while the products load; without products, what was looked for and found nothing.
void PosScreen::_showGridState() {
    _grid->setLoading(_pos->isLoading());
    const QString text = _search->text().trimmed();
    _grid->setEmptyMessage(
        text.isEmpty()
            ? Lang::translate(QStringLiteral("No products found in %1")).arg(_pos->selectedCategory())
            : Lang::translate(QStringLiteral("No products found for '%1'")).arg(text));
}
