#include "desktop_screens/pos/pos_screen.h"

#include "core/app_error.h"
#include "core/detached_task.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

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

    _header = new PosHeader(*providers, this);
    column->addWidget(_header);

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
    connect(_pos, &PosProvider::filteredReset, this, [this] { _refreshCategories(); });

    DetachedTask::start(_pos->loadProducts(), QStringLiteral("Load products"));
    _refreshCategories();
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
