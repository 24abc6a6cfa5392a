/*
 * Builds the product list page and keeps it in step with the product, barcode and user providers.
 * User input goes to the product provider, whose change signals come back to _refresh, the one
 * place where buttons, filter boxes, footer and the visible page are brought up to date. The first
 * show starts a coroutine that loads, sends and labels products in that order; the buttons and row
 * actions start coroutines of their own. Since a screen or provider can be destroyed while a
 * coroutine waits, they are held in QPointers and checked again after a wait.
 */
#include "desktop_screens/dashboard_screen/products/products_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/values/product_form_rules.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/products/busy_notice_dialog.h"
#include "desktop_screens/dashboard_screen/products/edit_product_screen.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/product_table_model.h"
#include "desktop_screens/dashboard_screen/products/restock_dialog.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/barcode_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/synced_list_base.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

QString productsText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// The check column and the action column (three marks) are as wide as their marks; the others share
// the rest by weight.
const QList<ListTableView::Column> productColumns{
    {0, 44}, {1.3, 0}, {2.9, 0}, {1.3, 0}, {1.3, 0}, {1.2, 0}, {0.7, 0}, {1.7, 0}, {0, 120}};

} // namespace

// All widgets and the model are made before the closing _refresh, which uses them without null
// checks. The signals are connected after the widgets they concern exist, and those of the product
// provider only when there is one.
ProductsScreen::ProductsScreen(const FrameHolders& frame, ProductProvider& products,
                               BarcodeProvider& barcodes, CategoryProvider& categories, QWidget* parent)
    : QWidget(parent)
    , _frame(frame)
    , _categories(categories) {
    _products = &products;
    _barcodes = &barcodes;
    _users = &frame.user;
    ListLook look;
    look.searchWidth = 0;
    look.searchMaxWidth = 360;
    look.filterWidth = 0;
    look.rowSpacing = 12;
    look.listHeight = 0;
    look.bodySpacing = -1;
    look.buttonIcon = 0;
    _page = new ListPage(frame, QStringLiteral("Products"), productsText("Products"),
                         productsText("Dashboard > Products"), this, look);

    _exportButton = _page->addHeadingButton(productsText("Export CSV"), QStringLiteral("exportCsvButton"),
                                            QStringLiteral("success"), QStringLiteral("download"), Qt::white);
    connect(_exportButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(_export(), QStringLiteral("Products export")); });

    _addButton = _page->addAddButton(QStringLiteral("Add Product"), QStringLiteral("addProductButton"),
                                     QStringLiteral("plus"));
    connect(_addButton, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushReplacementNamed(AppRoutes::createProduct);
        }
    });

    _syncButton = _page->addSyncButton(QStringLiteral("productSyncButton"));
    connect(_syncButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(_sync(), QStringLiteral("Products sync")); });

    ListStack* stack = _page->addList(QStringLiteral("productArea"), QStringLiteral("productsLoading"),
                                      QStringLiteral("productCard"));
    _search = _page->addSearch(QStringLiteral("Search"), QStringLiteral("productSearch"));
    _categoryBox = _page->addFilter(QStringLiteral("categoryFilter"));
    _brandBox = _page->addFilter(QStringLiteral("brandFilter"));

    auto* empty = new QLabel(productsText("No products found"));
    empty->setObjectName(QStringLiteral("noProductsText"));
    empty->setProperty("role", "muted");
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    stack->setEmptyView(empty);

    _table = new ListTableView;
    _table->setObjectName(QStringLiteral("productTable"));
    _model = new ProductTableModel(_products, this);
    _table->setModel(_model);
    _table->setColumns(productColumns);
    stack->setListView(_table);

    _footer = new QLabel;
    _footer->setObjectName(QStringLiteral("productFooter"));
    _footer->setProperty("role", "muted");
    _footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _page->addFooter(_footer);

    // The search goes to the state once typing has paused.
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        // A text equal to the query already held is not sent again, so the provider is not asked
        // to filter for nothing.
        if (_products && _products->searchQuery() != text) {
            _products->setSearchQuery(text);
        }
    });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // _refillBox cannot set a filter by accident. The filter is taken from the item's data, since
    // the visible text of "All" may be translated.
    connect(_categoryBox, &QComboBox::activated, this, [this](int index) {
        if (_products) {
            _products->setCategoryFilter(_categoryBox->itemData(index).toString());
        }
    });
    connect(_brandBox, &QComboBox::activated, this, [this](int index) {
        if (_products) {
            _products->setBrandFilter(_brandBox->itemData(index).toString());
        }
    });
    connect(_table->cellDelegate(), &ListCellDelegate::actionTriggered, this, &ProductsScreen::_onAction);
    // The prices are written as the rows are painted: another currency paints the shown rows again.
    connect(&frame.settings, &SettingsProvider::currencyChanged, _table->viewport(),
            qOverload<>(&QWidget::update));

    if (_products) {
        // Taken only when there is a provider, hence the optional; destroying the screen destroys
        // the handle with it.
        _shown.emplace(_products->syncedRows());
        _search->setText(_products->searchQuery());
        connect(_products, &ProductProvider::changed, this, &ProductsScreen::_refresh);
        // A single row coming or going also alters the footer's count and may turn the table into
        // the empty view or back, so these signals lead to the same refresh as a whole change.
        connect(_model, &QAbstractItemModel::rowsRemoved, this, &ProductsScreen::_refresh);
        connect(_model, &QAbstractItemModel::rowsInserted, this, &ProductsScreen::_refresh);
    }
    if (_users) {
        // Another user, or other rights, can show or hide the add button and change the actions
        // offered in each row.
        connect(_users, &UserProvider::changed, this, &ProductsScreen::_refresh);
    }
    // Labels that waited for a restore and could not be given after it.
    connect(&barcodes, &BarcodeProvider::labelsNotGiven, this, &ProductsScreen::_sayLabelsNotGiven);
    _refresh();
}

// Reached both from the provider's signal and from _open when labelling reports failure. Without a
// barcode provider the count is taken as 0, which gives the message without a number.
void ProductsScreen::_sayLabelsNotGiven() {
    // The labels are stored in pieces: those stored before a failure stay, and the user learns how many.
    const int given = _barcodes ? _barcodes->labelsGiven() : 0;
    if (given > 0) {
        AppNotifier::error(
            this, productsText("%1 new products were given barcode labels; the others were not").arg(given));
        return;
    }
    AppNotifier::error(this, productsText("New products were not given barcode labels"));
}

// Read from the stack's current page instead of a state kept beside it, so the answer matches what
// is on show.
ProductsScreen::Area ProductsScreen::area() const {
    switch (_page->stack()->currentIndex()) {
    case ListStack::loadingPage:
        return Area::loading;
    case ListStack::emptyPage:
        return Area::empty;
    default:
        return Area::table;
    }
}

// Brings a filter box in line with the provider while touching it as little as possible. With
// items All and Drinks and the filter Snacks, the wanted list is All, Drinks, Snacks; the box is
// refilled if it holds anything else, and index 2 is then selected.
void ProductsScreen::_refillBox(QComboBox* box, const QStringList& items, const QString& current) {
    QStringList shown = items;
    if (!shown.contains(current)) {
        shown.append(current); // a filter whose last product is gone keeps filtering
    }
    // The comparison uses the stored values, not the visible texts, because a translated "All"
    // would otherwise differ every time.
    QStringList held;
    held.reserve(box->count());
    for (int i = 0; i < box->count(); ++i) {
        held.append(box->itemData(i).toString());
    }
    // _refresh runs on every provider change, so an unchanged list is left alone instead of being
    // cleared and filled again.
    if (held != shown) {
        const QSignalBlocker blocker(box);
        box->clear();
        // The names as written; only the entry for every product is in the window's language.
        for (const QString& value : shown) {
            box->addItem(value == QLatin1String("All") ? Lang::translate(value) : value, value);
        }
    }
    // A refilled box stands on its first entry, so the filter in force has to be selected again.
    // The index is always found, because the current value was added to the list above if it was
    // missing.
    if (box->currentData().toString() != current) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(static_cast<int>(shown.indexOf(current)));
    }
}

// Works out the whole state afresh from the providers, so it can be called at any time and any
// number of times. Permissions come first because they apply even when there is no product
// provider.
void ProductsScreen::_refresh() {
    // Without a user provider all three rights are false, so the screen falls back to offering the
    // least.
    const bool canAdd = _users && _users->hasPermission(QStringLiteral("products"), QStringLiteral("add"));
    const bool canEdit = _users && _users->hasPermission(QStringLiteral("products"), QStringLiteral("edit"));
    const bool canDelete = _users && _users->hasPermission(QStringLiteral("products"), QStringLiteral("delete"));
    _addButton->setVisible(canAdd);
    _model->setPermissions(canEdit, canDelete);
    // With no provider there is nothing to load or count: the empty view is shown, and the boxes
    // and footer stay as they are.
    if (!_products) {
        _page->stack()->showState(false, true);
        return;
    }
    _page->stack()->showState(_products->isLoading(), _products->filteredCount() == 0);
    _refillBox(_categoryBox, _products->getCategories(), _products->categoryFilter());
    _refillBox(_brandBox, _products->getBrands(), _products->brandFilter());
    _exportButton->setEnabled(!_products->isExporting());
    _exportButton->setText(_products->isExporting() ? productsText("Exporting...") : productsText("Export CSV"));
    // The table holds the whole filtered view without paging, so the range always ends at the
    // total: 25 products give "1 - 25 of 25", and none give "0 - 0 of 0".
    const int shown = _products->filteredCount();
    const QString count = QString::number(shown);
    _footer->setText(Lang::translate(QStringLiteral("%1 - %2 of %3"))
                         .arg(QString::number(shown > 0 ? 1 : 0), count, count));
}

QTableView* ProductsScreen::table() const {
    return _table;
}

// Show events come again whenever the screen is hidden and shown, so the flag lets the opening run
// once per screen.
void ProductsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(_open(), QStringLiteral("Products load")); });
}

// Runs the opening steps one after another. A failed load or a failed send is reported and the
// next step still runs; only a failing init ends the sequence early. The local QPointers live in
// the coroutine frame, so they can be checked even after the screen itself is gone.
QCoro::Task<void> ProductsScreen::_open() {
    QPointer<ProductsScreen> self(this);
    QPointer<ProductProvider> products = _products;
    QPointer<BarcodeProvider> barcodes = _barcodes;
    if (!products) {
        co_return;
    }
    try {
        products->init();
    } catch (const std::exception& error) {
        AppNotifier::error(this, productsText("Failed to load products: ") + AppError::messageOf(error));
        emit opened();
        co_return;
    }
    co_await products->loadProducts();
    // Either object may have been destroyed during the load, so no member may be touched before
    // this check.
    if (!self || !products) {
        co_return;
    }
    if (products->error()) {
        // The table keeps what it showed; the user learns that it is not the stored list.
        AppNotifier::error(this, *products->error());
    }
    try {
        // The exception is caught here so that products which could not be sent still get their
        // labels.
        co_await products->syncUnsyncedProducts();
    } catch (const std::exception& error) {
        if (self) {
            AppNotifier::error(this, productsText("Products were not sent: ") + AppError::messageOf(error));
        }
    }
    if (!self) {
        co_return;
    }
    if (barcodes) {
        const bool labelled = co_await barcodes->generateForProductsBulk();
        if (!self) {
            co_return;
        }
        if (!labelled) {
            _sayLabelsNotGiven();
        }
    }
    // Sent at the end and after a failed init, but not when the screen is gone or there was no
    // provider to load from, so a listener cannot count on it in those cases.
    emit opened();
}

QCoro::Task<void> ProductsScreen::_sync() {
    ProductProvider* products = _products;
    co_await ListScreenActions::sendThenReload(
        this, products, _syncButton, [products] { return products->syncedRows().push(); },
        [products] { return products->loadProducts(); }, productsText("Products were not sent: "));
}

// Receives a click on a row's icon and picks the action by its name. The row is checked first
// because productAt leaves that to its caller.
void ProductsScreen::_onAction(int row, const QString& action) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // A copy, not a reference: the model reads the provider's own list, which may change while a
    // dialog or the edit screen is still using this product.
    const Product product = _model->productAt(row);
    if (action == ProductTableModel::restockAction) {
        // The model offers restock in every row whatever the rights, so the edit right has to be
        // checked at the click.
        if (!_users || !_users->hasPermission(QStringLiteral("products"), QStringLiteral("edit"))) {
            AppNotifier::warning(this, productsText("You don't have permission to edit products."));
            return;
        }
        _showRestockDialog(product);
    } else if (action == ProductTableModel::editAction) {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->push(new EditProductScreen(_frame, *_products, *_barcodes, _categories, product));
        }
    } else if (action == ProductTableModel::deleteAction && product.id) {
        DetachedTask::start(_deleteProduct(*product.id), QStringLiteral("Delete product"));
    }
}

// Checks the right again when the action runs, not just when the icons were drawn. The id is
// passed instead of a row, since rows can move while the deletion is under way.
QCoro::Task<void> ProductsScreen::_deleteProduct(qint64 id) {
    QPointer<ProductsScreen> self(this);
    if (!_users || !_users->hasPermission(QStringLiteral("products"), QStringLiteral("delete"))) {
        AppNotifier::warning(this, productsText("You don't have permission to delete products."));
        co_return;
    }
    QPointer<ProductProvider> products = _products;
    if (!products) {
        co_return;
    }
    const bool deleted = co_await products->deleteProduct(id);
    if (!self) {
        co_return;
    }
    // Once the deletion has failed, the provider's own message is preferred, and the general text
    // is used when it has none.
    if (deleted) {
        AppNotifier::success(this, productsText("✓ Product deleted successfully"));
    } else if (products && products->error()) {
        AppNotifier::error(this, *products->error());
    } else {
        AppNotifier::error(this, productsText("Delete failed"));
    }
}

// Opens the dialog without blocking. It deletes itself on closing, so the coroutine gets a guarded
// pointer to it, while the typed text is read at the moment of the press.
void ProductsScreen::_showRestockDialog(const Product& product) {
    auto* dialog = new RestockDialog(product, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 id = product.id.value_or(-1);
    QPointer<QDialog> guard = dialog;
    connect(dialog, &RestockDialog::updateRequested, this, [this, guard, dialog, id] {
        DetachedTask::start(_restock(guard, id, dialog->quantityField()->text()), QStringLiteral("Restock"));
    });
    dialog->open();
}

// The arguments are taken by value because the coroutine outlives the call that started it. Text
// that is not a whole number counts as 0 and gets the same warning as a typed 0; the dialog then
// stays open for another try.
QCoro::Task<void> ProductsScreen::_restock(QPointer<QDialog> dialog, qint64 id, QString typed) {
    QPointer<ProductsScreen> self(this);
    const qint64 quantity = ProductFormRules::wholeNumber(typed).value_or(0);
    if (quantity <= 0) {
        AppNotifier::warning(this, productsText("Enter valid quantity"));
        co_return;
    }
    QPointer<ProductProvider> products = _products;
    if (!products) {
        co_return;
    }
    if (dialog) {
        dialog->setEnabled(false); // one restock per press
    }
    const bool restocked = co_await products->restockProduct(id, quantity);
    if (!self) {
        co_return;
    }
    // Closed after success and failure alike; the user may already have closed it during the wait,
    // hence the check.
    if (dialog) {
        dialog->close();
    }
    if (restocked) {
        AppNotifier::success(this, QStringLiteral("Stock Updated!"));
    } else {
        AppNotifier::error(this, QStringLiteral("Failed"));
    }
}

// Shows a notice, lets the provider write the file and then reports the result. If the provider
// disappears during the pause, the export counts as failed.
QCoro::Task<void> ProductsScreen::_export() {
    QPointer<ProductsScreen> self(this);
    QPointer<ProductProvider> products = _products;
    if (!products) {
        co_return;
    }
    QPointer<BusyNoticeDialog> notice = new BusyNoticeDialog(productsText("Preparing your CSV file..."), window());
    notice->setObjectName(QStringLiteral("exportNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    // Waiting here returns to the event loop, which gives the notice a chance to be painted before
    // the export begins.
    co_await QCoro::sleepFor(ProductScreenTimings::beforeExport);
    bool exported = false;
    if (products) {
        exported = co_await products->exportProductsToCSV();
    }
    // Done before the check on the screen: the notice belongs to the window, so it would stay open
    // if the screen had gone in the meantime.
    if (notice) {
        notice->finish();
    }
    if (!self) {
        co_return;
    }
    if (exported) {
        AppNotifier::success(this, productsText("✓ Downloaded! Check your Downloads folder"));
    } else if (products && products->error()) {
        AppNotifier::error(this, *products->error());
    } else {
        AppNotifier::error(this, productsText("Export failed"));
    }
}
