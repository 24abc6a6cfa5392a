/*
 * Builds the restocking page and keeps it in step with the providers behind it. Clicks, the notify
 * switch, the search and the category box write to the low-stock provider, and its changed signal
 * runs refresh(), which sets the widgets from the provider's state. The edit action of a row opens
 * a dialog whose save goes through the product provider; after a successful save the low-stock
 * provider is asked to refresh that one product. Reading is asynchronous: the constructor paints
 * once and queues loadLists(), and the coroutines hold QPointers to whatever may be destroyed
 * while they wait.
 */
#include "desktop_screens/dashboard_screen/products/low_stocks_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/products/low_stock_table_model.h"
#include "desktop_screens/dashboard_screen/products/quick_edit_product_dialog.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/low_stock_provider.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// "Rows Per Page", a box showing 10 and "Entries" at the left of the footer, "1 - n of n" in its
// middle: none of it reacts.
void fillLowStockFooter(ListFooter* footer, QLabel* range) {
    auto* rowsLabel = new QLabel(Lang::translate(QStringLiteral("Rows Per Page")));
    rowsLabel->setProperty("role", "muted");
    auto* box = new QLabel(QStringLiteral("10"));
    box->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 2px 8px;")
                           .arg(AppTheme::border().name()));
    auto* arrow = new QLabel;
    arrow->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_down"), AppTheme::textMuted(), 14));
    auto* entries = new QLabel(Lang::translate(QStringLiteral("Entries")));
    entries->setProperty("role", "muted");
    range->setProperty("role", "muted");
    // The range label added below states the number of products, so the footer's own count is
    // switched off.
    footer->setCountShown(false);
    for (QWidget* part : {static_cast<QWidget*>(rowsLabel), static_cast<QWidget*>(box),
                          static_cast<QWidget*>(arrow), static_cast<QWidget*>(entries)}) {
        footer->addLeading(part);
    }
    footer->addInMiddle(range);
}
} // namespace

// The order of the steps matters. The page comes first because the tabs, the list, the search, the
// filter and the footer are all added to it, and the closing refresh() needs every widget in
// place. The tab buttons and the switch start without a parent and get one when their row joins
// the page body.
LowStocksScreen::LowStocksScreen(const FrameHolders& frame, LowStockProvider& lowStock,
                                 ProductProvider& products, QWidget* parent)
    : QWidget(parent)
    , _model(new LowStockTableModel(this))
    , _table(new ListTableView)
    , _lowTab(new QPushButton(Lang::translate(QStringLiteral("Low Stocks"))))
    , _outTab(new QPushButton(Lang::translate(QStringLiteral("Out of Stocks"))))
    , _notify(new ToggleSwitch)
    , _range(new QLabel) {
    _lowStock = &lowStock;
    _products = &products;
    _users = &frame.user;
    ListLook look = ListPage::compactLook();
    look.bodySpacing = 16;
    _page = new ListPage(frame, QStringLiteral("Low Stocks"), Lang::translate(QStringLiteral("Low Stocks")),
                         Lang::translate(QStringLiteral("Dashboard > Low Stocks")), this, look);

    auto* tabs = new QHBoxLayout;
    // The two buttons are in no button group. refresh() decides which one is checked, from the
    // provider's isLowStockTab(), so one and only one is checked after it has run.
    for (QPushButton* tab : {_lowTab, _outTab}) {
        tab->setProperty("variant", "tab");
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabs->addWidget(tab);
    }
    _lowTab->setObjectName(QStringLiteral("lowStockTab"));
    _outTab->setObjectName(QStringLiteral("outOfStockTab"));
    tabs->addStretch();
    auto* notifyLabel = new QLabel(Lang::translate(QStringLiteral("Notify")));
    notifyLabel->setProperty("role", "fieldLabel");
    _notify->setObjectName(QStringLiteral("notifySwitch"));
    tabs->addWidget(notifyLabel);
    tabs->addWidget(_notify);
    _page->body()->addLayout(tabs);

    ListStack* stack =
        _page->addList(QString(), QStringLiteral("listLoading"), QStringLiteral("lowStockCard"));
    _search = _page->addSearch(QStringLiteral("Search products..."), QStringLiteral("lowStockSearch"));
    _categoryBox = _page->addFilter(QStringLiteral("lowStockCategory"));
    _categoryBox->setPlaceholderText(Lang::translate(QStringLiteral("Filter by category")));
    _table->setObjectName(QStringLiteral("lowStockTable"));
    _table->setModel(_model);
    // One entry per column, in the order of the model's Column enum. An entry such as {3} is a
    // share of the width, {0, 52} a column with a width of its own. The shares add up to 9.7, of
    // which the name column has 3. A new column in the enum needs an entry at the same place here.
    _table->setColumns({{0, 52}, {3}, {2}, {1.5}, {1}, {1}, {1.2}, {0, 90}});
    // The wording depends on the tab and is written by refresh(). emptyState() hands back the
    // label for it through the last argument, so this must run before the first refresh().
    stack->setEmptyView(ListStack::emptyState(QStringLiteral("listEmpty"), QStringLiteral("inventory"),
                                              QString(), QString(), &_emptyText));
    stack->setListView(_table);
    _range->setObjectName(QStringLiteral("lowStockRange"));
    fillLowStockFooter(_page->addFooter(QString(), QStringLiteral("lowStockFooter")), _range);

    connect(_table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                if (action == QLatin1String("edit")) {
                    showEditDialog(row);
                }
            });
    if (_lowStock != nullptr) {
        connect(_lowTab, &QPushButton::clicked, _lowStock, [this] { _lowStock->setTabType(true); });
        connect(_outTab, &QPushButton::clicked, _lowStock, [this] { _lowStock->setTabType(false); });
        connect(_notify, &ToggleSwitch::toggled, _lowStock, &LowStockProvider::toggleNotify);
        connect(_search, &SearchField::searchRequested, _lowStock, &LowStockProvider::setSearchQuery);
        // The activated signal is sent only for a choice made by the user, so refilling the box in
        // refresh() does not set the filter again. The item's data is passed on and not its text,
        // because "All" is shown translated while the provider gets the fixed key.
        connect(_categoryBox, &QComboBox::activated, this, [this](int index) {
            _lowStock->setCategoryFilter(_categoryBox->itemData(index).toString());
        });
        connect(_lowStock, &LowStockProvider::changed, this, &LowStocksScreen::refresh);
    }
    if (_users != nullptr) {
        connect(_users, &UserProvider::changed, this, &LowStocksScreen::refresh);
    }
    if (_products != nullptr) {
        connect(_products, &ProductProvider::changed, this, &LowStocksScreen::refreshSaving);
    }
    // Products given up (refused changes) leave the lists.
    connect(&frame.syncManager, &SyncManager::changesGivenUp, this,
            [this](const QMap<QString, QList<qint64>>& rows) {
                // Only the presence of products in the map counts. The ids are not looked at,
                // since the lists are read again as a whole.
                if (rows.contains(QStringLiteral("products"))) {
                    DetachedTask::start(readLists(), QStringLiteral("Low stock load"));
                }
            });
    // Paints what the provider already holds; the signals connected above only tell of later
    // changes.
    refresh();
    // After the first frame: read the lists again.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(loadLists(), QStringLiteral("Low stock load")); });
}

// A failing init() is only logged and the read is tried all the same. The opened signal is sent
// after a failed read too, but not when the screen was destroyed during the wait.
QCoro::Task<void> LowStocksScreen::loadLists() {
    QPointer<LowStocksScreen> self(this);
    if (_lowStock) {
        try {
            _lowStock->init();
        } catch (const std::exception& error) {
            // The load meets the same store and reports what is wrong with it.
            qWarning().noquote() << "Low stock store not opened: " + AppError::messageOf(error);
        }
        co_await readLists();
        // The screen may have been closed while the lists were read; the signal below must not be
        // sent from a destroyed object.
        if (!self) {
            co_return;
        }
    }
    emit opened();
}

// Serves both the opening and the reload after refused product changes. The two local pointers
// live in the coroutine's own frame, so they can still be tested when the screen is gone.
QCoro::Task<void> LowStocksScreen::readLists() {
    QPointer<LowStocksScreen> self(this);
    QPointer<LowStockProvider> lowStock(_lowStock);
    if (!lowStock) {
        co_return;
    }
    const bool loaded = co_await lowStock->loadProducts();
    // The toast needs the screen and its text comes from the provider, so both must still exist.
    if (self && !loaded && lowStock) {
        AppNotifier::error(this, lowStock->error().value_or(QString()));
    }
}

// Gives null when no dialog was opened or the last one has been destroyed.
QuickEditProductDialog* LowStocksScreen::editDialog() const {
    return _dialog.data();
}

QWidget* LowStocksScreen::shownArea() const {
    return _page->stack()->currentWidget();
}

QString LowStocksScreen::emptyText() const {
    return _emptyText->text();
}

QString LowStocksScreen::rangeText() const {
    return _range->text();
}

// Brings the whole screen in line with the providers. It runs on every change of the low-stock or
// the user provider, so it must not cause a change itself: a write back to the provider from here
// could start it again.
void LowStocksScreen::refresh() {
    if (_lowStock == nullptr) {
        _page->stack()->showState(false, true);
        return;
    }
    const bool lowTab = _lowStock->isLowStockTab();
    _lowTab->setChecked(lowTab);
    _outTab->setChecked(!lowTab);
    {
        // Without the blocker a new value would make the switch emit toggled, which is connected
        // to toggleNotify(), and the provider would be changed by its own change signal.
        const QSignalBlocker quiet(_notify);
        _notify->setChecked(_lowStock->notifyEnabled());
    }
    QStringList entries{QStringLiteral("All")};
    entries.append(_lowStock->getCategories());
    QStringList shown;
    for (int i = 0; i < _categoryBox->count(); ++i) {
        shown << _categoryBox->itemData(i).toString();
    }
    // The box is refilled only when its entries differ, so a refresh after a search leaves them
    // alone. With the categories Drinks and Food the data must read All, Drinks, Food; another
    // order counts as a difference too.
    if (shown != entries) {
        _categoryBox->clear();
        _categoryBox->addItem(Lang::translate(QStringLiteral("All")), QStringLiteral("All"));
        for (const QString& category : _lowStock->getCategories()) {
            _categoryBox->addItem(category, category);
        }
    }
    // If the selected category is not among the entries, findData() gives -1, which leaves the box
    // without a choice and lets its placeholder text show.
    _categoryBox->setCurrentIndex(_categoryBox->findData(_lowStock->selectedCategory()));

    const bool editable =
        _users != nullptr && _users->hasPermission(QStringLiteral("products"), QStringLiteral("edit"));
    const QList<Product>& products = _lowStock->filteredProducts();
    _model->setProducts(products, editable);
    const QString count = QString::number(products.size());
    // The count stands in twice because all the filtered products are on one page: 7 products give
    // "1 - 7 of 7".
    _range->setText(Lang::translate(QStringLiteral("%1 - %2 of %3")).arg(QStringLiteral("1"), count, count));
    _emptyText->setText(Lang::translate(lowTab ? QStringLiteral("No low stock products found")
                                               : QStringLiteral("No out of stock products found")));
    // Comes last, so the rows and the empty text are already up to date when the visible area is
    // chosen.
    _page->stack()->showState(_lowStock->isLoading(), products.isEmpty());
}

// Runs on every change of the product provider. The flag is the provider's own loading state, not
// one kept for this dialog.
void LowStocksScreen::refreshSaving() {
    if (_dialog && _products != nullptr) {
        _dialog->setSaving(_products->isLoading());
    }
}

// Callers other than the table can reach this method, so the row and the permission are both
// checked here. The product is taken from the model by row number, so the number must belong to
// the list shown now.
void LowStocksScreen::showEditDialog(int row) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    if (_users == nullptr || !_users->hasPermission(QStringLiteral("products"), QStringLiteral("edit"))) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("You don't have permission to edit products.")));
        return;
    }
    // Keeps it to one quick edit at a time. The older dialog is rejected and, through
    // WA_DeleteOnClose, deletes itself, while _dialog moves on to the new one.
    if (_dialog) {
        _dialog->reject();
    }
    _dialog = new QuickEditProductDialog(_model->productAt(row), this);
    _dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The new dialog starts with the provider's present state, since the changed signal reports
    // only what comes later.
    refreshSaving();
    connect(_dialog, &QuickEditProductDialog::saveRequested, this,
            [this] { DetachedTask::start(saveEdit(), QStringLiteral("Save edit")); });
    _dialog->open();
}

// Does nothing while the provider is busy, so a second click on save does not start a second
// update. The edited product is copied before the wait, because the dialog may be gone afterwards.
QCoro::Task<void> LowStocksScreen::saveEdit() {
    QPointer<QuickEditProductDialog> dialog = _dialog;
    if (!dialog || _products == nullptr || _products->isLoading()) {
        co_return;
    }
    QPointer<LowStocksScreen> self(this);
    QPointer<ProductProvider> products(_products);
    const Product edited = dialog->editedProduct();
    const bool saved = co_await products->updateProduct(edited);
    if (!self || !products) {
        co_return;
    }
    // This is the dialog the save came from; _dialog may point to another one by now. It closes on
    // either result, and the toast tells which it was.
    if (dialog) {
        dialog->accept();
    }
    if (saved) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Product updated successfully")));
        // The update went through the product provider, so the low-stock one has to be told. It
        // looks the product up by id, hence the test that there is one.
        if (_lowStock != nullptr && edited.id) {
            _lowStock->refreshProduct(*edited.id);
        }
    } else {
        AppNotifier::error(this,
                           products->error().value_or(Lang::translate(QStringLiteral("Update failed"))));
    }
}
