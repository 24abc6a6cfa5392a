#include "desktop_screens/pos/pos_screen.h"

#include "core/app_error.h"
#include "core/app_routes.h"
#include "core/detached_task.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/header_calculator_dialog.h"
#include "desktop_screens/pos/pos_header_brand.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/app_providers.h"
#include "providers/cash_transaction_provider.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The cashier's open shift is closed with the expected cash before the sign-out.
QCoro::Task<void> closeShiftAndSignOut(ShiftProvider* shifts, UserProvider* users, QPointer<AppNavigator> pages) {
    if (shifts->activeShift()) {
        co_await shifts->closeShift();
    }
    co_await users->logoutSwitchAccount();
    if (pages) {
        pages->pushNamedAndRemoveAll(AppRoutes::login);
    }
}

} // namespace

PosScreen::PosScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("posScreen"));
    setProperty("surface", "page");
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    AppProviders* providers = AppProviders::current();
    if (providers == nullptr) {
        column->addWidget(new QLabel(Lang::translate(QStringLiteral("POS"))));
        return;
    }
    _pos = &providers->pos();
    _shifts = &providers->shift();
    _users = &providers->user();
    PosShortcutTargets::attachScreen(this, this);
    PosShortcutTargets::attachHeader(this, this);

    // Header.
    auto* header = new QHBoxLayout;
    auto* brand = new PosHeaderBrand(&providers->settings());
    auto* shiftButton = new QPushButton(Lang::translate(QStringLiteral("Cash Register")));
    shiftButton->setObjectName(QStringLiteral("shiftButton"));
    auto* logout = new QPushButton(Lang::translate(QStringLiteral("Logout")));
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setIcon(AppIcons::icon(QStringLiteral("logout"), AppTheme::danger()));
    auto* cashButton = new QPushButton(Lang::translate(QStringLiteral("Cash In / Out")));
    cashButton->setObjectName(QStringLiteral("cashInOutButton"));
    auto* calculatorButton = new QPushButton;
    calculatorButton->setObjectName(QStringLiteral("headerCalculatorButton"));
    calculatorButton->setIcon(AppIcons::icon(QStringLiteral("calculator"), AppTheme::textMuted()));
    header->addWidget(brand);
    header->addStretch();
    header->addWidget(cashButton);
    header->addWidget(shiftButton);
    header->addWidget(calculatorButton);
    header->addWidget(logout);
    column->addLayout(header);

    // Search and categories.
    auto* filters = new QHBoxLayout;
    _mode = new QComboBox;
    _mode->setObjectName(QStringLiteral("searchMode"));
    _mode->addItem(Lang::translate(QStringLiteral("Name")), QStringLiteral("name"));
    _mode->addItem(Lang::translate(QStringLiteral("Barcode")), QStringLiteral("barcode"));
    _search = new SearchField(Lang::translate(QStringLiteral("Search products...")));
    _search->setObjectName(QStringLiteral("posSearch"));
    _category = new QComboBox;
    _category->setObjectName(QStringLiteral("categoryBox"));
    filters->addWidget(_mode);
    filters->addWidget(_search, 1);
    filters->addWidget(_category);
    column->addLayout(filters);

    // Grid and order panel.
    auto* body = new QHBoxLayout;
    _model = new PosProductGridModel(*_pos, this);
    _grid = new QListView;
    _grid->setObjectName(QStringLiteral("productGrid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setResizeMode(QListView::Adjust);
    _grid->setUniformItemSizes(true);
    _grid->setGridSize(QSize(190, 140));
    _grid->setWordWrap(true);
    _grid->setMovement(QListView::Static);
    _grid->setLayoutMode(QListView::Batched);
    _grid->setBatchSize(200);
    _grid->setModel(_model);
    _orderList = new PosOrderList(*_pos, *_shifts, _users);
    // After a sale: its receipt preview, with the sale's own lines.
    connect(_orderList, &PosOrderList::receiptRequested, this,
            [this, settings = &providers->settings()](const Order& order, const QList<CartItem>& lines) {
                auto* receipt = new ReceiptDialog(order, lines, settings, this);
                receipt->setAttribute(Qt::WA_DeleteOnClose);
                receipt->open();
            });
    connect(cashButton, &QPushButton::clicked, this, [this, cash = &providers->cashTransaction()] {
        auto* dialog = new CashTransactionDialog(*cash, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    _orderList->setMinimumWidth(380);
    body->addWidget(_grid, 3);
    body->addWidget(_orderList, 2);
    column->addLayout(body, 1);

    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (!_isBarcodeMode()) {
            _applySearch(text);
        }
    });
    connect(_search, &QLineEdit::returnPressed, this, [this] { _scan(); });
    connect(_mode, &QComboBox::currentIndexChanged, this, [this] { _applySearch(_search->text()); });
    connect(_category, &QComboBox::textActivated, this, [this](const QString&) {
        _pos->filterByCategory(_category->currentData().toString());
    });
    connect(_grid, &QListView::clicked, this, [this](const QModelIndex& index) { _addProductAt(index.row()); });
    connect(_grid, &QListView::activated, this, [this](const QModelIndex& index) { _addProductAt(index.row()); });
    connect(shiftButton, &QPushButton::clicked, this, [this] { openShiftDialogShortcut(); });
    connect(logout, &QPushButton::clicked, this, [this] { _logout(); });
    connect(calculatorButton, &QPushButton::clicked, this, [this] { openCalculatorShortcut(); });
    connect(_pos, &PosProvider::filteredReset, this, [this] { _refreshCategories(); });

    DetachedTask::start(_pos->loadProducts(), QStringLiteral("Load products"));
    _refreshCategories();
    if (_users->currentUser() && _users->currentUser()->id) {
        try {
            _shifts->init();
            _shifts->checkActiveShift(*_users->currentUser()->id);
        } catch (const std::exception& error) {
            AppNotifier::error(this, AppError::messageOf(error));
        }
    }
}

bool PosScreen::_isBarcodeMode() const {
    return _mode->currentData().toString() == QLatin1String("barcode");
}

void PosScreen::focusSearch() {
    if (_search) {
        _search->setFocus();
        _search->selectAll();
    }
}

void PosScreen::_applySearch(const QString& text) {
    if (_isBarcodeMode()) {
        _pos->searchByBarcode(text.trimmed());
    } else {
        _pos->searchProducts(text.trimmed());
    }
}

// Enter applies what is typed at once (the pause is not waited for); a barcode that finds one
// product puts it in the cart, and the text is selected for the next scan.
void PosScreen::_scan() {
    const QString text = _search->text().trimmed();
    _applySearch(text);
    if (_isBarcodeMode() && !text.isEmpty() && _pos->filteredCount() == 1) {
        _addProductAt(0);
    }
    _search->selectAll();
}

void PosScreen::_addProductAt(int row) {
    if (row < 0 || row >= _pos->filteredCount()) {
        return;
    }
    try {
        _pos->addToCart(_pos->filteredAt(row));
    } catch (const std::exception& error) {
        AppNotifier::error(this, AppError::messageOf(error));
    }
}

void PosScreen::_refreshCategories() {
    const QStringList& names = _pos->categories();
    if (_category->count() == names.size()) {
        return;
    }
    const QSignalBlocker quiet(_category);
    _category->clear();
    for (const QString& name : names) {
        _category->addItem(name == QLatin1String(PosProvider::allCategories) ? Lang::translate(name) : name, name);
    }
    const int selected = _category->findData(_pos->selectedCategory());
    _category->setCurrentIndex(selected >= 0 ? selected : 0);
}

void PosScreen::openShiftDialogShortcut() {
    if (!_users || !_users->currentUser() || !_users->currentUser()->id) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Please start a shift first from Cash Register")));
        return;
    }
    auto* dialog = new CashRegisterDialog(*_shifts, *_users->currentUser()->id, _users->currentUser()->name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PosScreen::openCalculatorShortcut() {
    _calculator.reset();
    auto* dialog = new HeaderCalculatorDialog(_calculator, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PosScreen::_logout() {
    DetachedTask::start(closeShiftAndSignOut(_shifts, _users, AppNavigator::of(this)), QStringLiteral("Logout"));
}
