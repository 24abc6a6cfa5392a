/*
 * Runs the purchases page: it builds the toolbar, search, filter, table and footer, and turns
 * clicks into provider calls or dialogs. The provider holds the rows, the search and the filter;
 * this screen writes the user's choices to it and redraws from it in refresh() whenever it signals
 * a change. Rights are read once to decide which buttons and icons appear, and checked again when
 * adding, editing, deleting or importing starts. Loading waits for the first show, and long
 * operations run as detached coroutines.
 */
#include "desktop_screens/dashboard_screen/purchase/purchase_list_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/purchase/add_purchase_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_details_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/purchase_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

namespace {
const QString purchasesModule = QStringLiteral("purchases");
// The position in this list links the combo box to the provider: the chosen index is turned into
// one of these words, and the provider's word back into an index.
const QStringList paymentFilterEntries{QStringLiteral("All"), QStringLiteral("Paid"), QStringLiteral("Unpaid"),
                                       QStringLiteral("Overdue")};

// Three purchases with twelve lines give "Successfully Imported: 3 purchase • 12 Items" in
// English. At most the first five errors follow after a blank line, which keeps the message short
// when many rows fail; mid() copes with fewer than five.
QString purchaseImportText(const CsvImportResult& summary) {
    QString text = Lang::translate(QStringLiteral("Successfully Imported:")) + QLatin1Char(' ') +
                   QString::number(summary.success) + QLatin1Char(' ') + Lang::translate(QStringLiteral("purchase")) +
                   QStringLiteral(" • ") + QString::number(summary.lines) + QLatin1Char(' ') +
                   Lang::translate(QStringLiteral("Items"));
    if (!summary.errors.isEmpty()) {
        text += QStringLiteral("\n\n") + summary.errors.mid(0, 5).join(QLatin1Char('\n'));
    }
    return text;
}
} // namespace

PurchaseListScreen::PurchaseListScreen(const FrameHolders& frame, PurchaseProvider& purchases,
                                       QWidget* parent)
    : QWidget(parent)
    , _users(&frame.user) {
    setObjectName(QStringLiteral("PurchaseListScreen"));
    _purchases = &purchases;
    _shown.emplace(purchases.syncedRows());
    _page = new ListPage(frame, QStringLiteral("Purchases"), Lang::translate(QStringLiteral("Purchase")),
                         Lang::translate(QStringLiteral("Manage your purchases")), this);

    // The rights behind the buttons and the icons are read when the page is built.
    const bool mayAdd = may(QStringLiteral("add"));
    const bool mayEdit = may(QStringLiteral("edit"));
    const bool mayDelete = may(QStringLiteral("delete"));
    QPushButton* importButton = _page->addImportButton(QStringLiteral("importPurchasesButton"));
    QPushButton* addButton =
        _page->addAddButton(QStringLiteral("Add Purchase"), QStringLiteral("addPurchaseButton"));
    QPushButton* syncButton = _page->addSyncButton(QStringLiteral("syncPurchasesButton"), true);
    // Importing creates purchases, so it depends on the same right as adding.
    importButton->setVisible(mayAdd);
    addButton->setVisible(mayAdd);
    ListStack* stack = _page->addList(QStringLiteral("purchaseArea"), QStringLiteral("purchasesLoading"),
                                      QStringLiteral("purchaseCard"));
    _search = _page->addSearch(QStringLiteral("Search purchases..."), QStringLiteral("purchaseSearch"));
    _filter = _page->addFilter(QStringLiteral("paymentStatusFilter"), paymentFilterEntries);
    _footer = _page->addFooter(QStringLiteral("Total Purchases: %1"), QStringLiteral("purchaseFooter"));

    _model = new PurchaseTableModel(_purchases, this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("purchaseTable"));
    _table->setModel(_model);
    // The eye is there for everyone. With only the edit right the icons are eye and edit; with
    // neither right a dash follows the eye, and the click handler below has no branch for it.
    QStringList actionIcons{QStringLiteral("eye")};
    if (mayEdit) {
        actionIcons << QStringLiteral("edit");
    }
    if (mayDelete) {
        actionIcons << QStringLiteral("delete");
    }
    if (!mayEdit && !mayDelete) {
        actionIcons << QStringLiteral("—");
    }
    _model->setActions(actionIcons);
    _table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #E0F7FA; color: %1; }").arg(AppTheme::text().name()));
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                // The row counts within the filtered rows, which may have shrunk since the table
                // was painted, so it is checked before use.
                if (!_purchases || row < 0 || row >= _purchases->filteredCount()) {
                    return;
                }
                // A copy, so the purchase stays valid if the provider's rows change while the
                // action runs.
                const Purchase purchase = _purchases->filteredAt(row);
                if (action == QLatin1String("eye")) {
                    showPurchaseDetails(purchase);
                } else if (action == QLatin1String("edit")) {
                    editPurchase(purchase);
                } else if (action == QLatin1String("delete") && purchase.id) {
                    // The id is optional, and a purchase without one cannot be deleted from here.
                    deletePurchase(*purchase.id);
                }
            });
    // Relative widths of the text columns; the check mark and the actions keep their width.
    table->setColumns({{0, 48},
                       {1.7, 0},
                       {1.3, 0},
                       {1.3, 0},
                       {1.15, 0},
                       {1.15, 0},
                       {1.15, 0},
                       {1.4, 0},
                       {1.4, 0},
                       {0, ListCellDelegate::actionsWidth(3) + 8}});
    stack->setEmptyView(
        ListStack::emptyState(QStringLiteral("noPurchases"), QStringLiteral("cart"),
                              Lang::translate(QStringLiteral("No purchases found")),
                              Lang::translate(QStringLiteral("Add a new purchase to get started"))));
    stack->setListView(_table);

    if (_purchases) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_search);
        _search->setText(_purchases->searchQuery());
        // Connected before the first refresh() at the end of the constructor, so no later change
        // is missed.
        connect(_purchases, &PurchaseProvider::changed, this, &PurchaseListScreen::refresh);
    }
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_purchases) {
            _purchases->setSearchQuery(text);
        }
    });
    // activated fires when the user picks an entry, not when code sets the index. That lets
    // refresh() set the combo box without sending the filter back to the provider.
    connect(_filter, &QComboBox::activated, this, [this](int index) {
        if (_purchases) {
            _purchases->setPaymentStatusFilter(paymentFilterEntries.value(index));
        }
    });
    connect(addButton, &QPushButton::clicked, this, &PurchaseListScreen::addPurchase);
    connect(importButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(importPurchasesCsv(), QStringLiteral("Import purchases CSV")); });
    connect(syncButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Purchases sync")); });
    // Shows the provider's present state at once, without waiting for a signal.
    refresh();
}

// Without a user holder the answer is no, so the buttons stay hidden and the actions are refused.
bool PurchaseListScreen::may(const QString& action) const {
    return _users && _users->hasPermission(purchasesModule, action);
}

void PurchaseListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears, for instance after a page switch; only
    // the first one starts the load.
    if (_opened) {
        return;
    }
    // Set before the timer is queued, so a second show event cannot queue another load. The timer
    // has this screen as its context and is dropped if the screen is destroyed first.
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(openList(), QStringLiteral("Purchases load")); });
}

QCoro::Task<void> PurchaseListScreen::openList() {
    PurchaseProvider* rows = _purchases;
    if (!rows) {
        emit opened();
        co_return;
    }
    // The screen may be destroyed while the coroutine is suspended, so the guard is taken before
    // the wait and tested before opened is emitted.
    QPointer<PurchaseListScreen> self(this);
    // A failing init() is logged and the load is still tried; the catch covers this call only, not
    // the awaited work below.
    try {
        rows->init();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Purchases: " + AppError::messageOf(error);
    }
    co_await ListScreenActions::loadAndPush(
        this, rows, [rows] { return rows->loadPurchases(); },
        [rows] { return rows->syncUnsyncedPurchases(); }, true, QStringLiteral("Purchases: "));
    if (self) {
        emit self->opened();
    }
}

void PurchaseListScreen::refresh() {
    if (!_purchases) {
        // The arguments are loading and empty, as in the last call of this method: without a
        // provider the page shows its empty view, not an endless spinner.
        _page->stack()->showState(false, true);
        return;
    }
    // The footer counts purchases(), while the empty view depends on filteredCount(), so the two
    // numbers are read separately.
    _footer->setCount(_purchases->purchases().size());
    // "Paid" gives position 1. A filter word outside the list gives -1, which clears the
    // selection, and the placeholder then shows that word so the active filter stays visible.
    const int filterPosition = static_cast<int>(paymentFilterEntries.indexOf(_purchases->paymentStatusFilter()));
    _filter->setCurrentIndex(filterPosition);
    if (filterPosition < 0) {
        _filter->setPlaceholderText(_purchases->paymentStatusFilter());
    }
    _page->stack()->showState(_purchases->isLoading(), _purchases->filteredCount() == 0);
}

void PurchaseListScreen::addPurchase() {
    // The right may have been withdrawn since the page was built.
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add purchases.")));
        return;
    }
    openPurchaseDialog(std::nullopt);
}

void PurchaseListScreen::editPurchase(const Purchase& purchase) {
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to edit purchases.")));
        return;
    }
    // A filled optional makes the dialog edit this purchase, while addPurchase() passes nullopt to
    // start a new one.
    openPurchaseDialog(purchase);
}

void PurchaseListScreen::openPurchaseDialog(const std::optional<Purchase>& purchase) {
    // The saved bill is patched into the holder's list and sent.
    QPointer<PurchaseProvider> purchases(_purchases);
    // The dialog is parented to the window, not to this page, so it may outlive the page. Its
    // callback therefore captures a guarded pointer to the provider and not this screen.
    auto* dialog = new AddPurchaseDialog(
        [purchases](qint64 id) {
            if (purchases) {
                purchases->purchaseSaved(id);
            }
        },
        purchase, window());
    // open() returns at once and nobody keeps the pointer, so the dialog has to delete itself on
    // closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseListScreen::showPurchaseDetails(const Purchase& purchase) {
    auto* dialog = new PurchaseDetailsDialog(purchase, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseListScreen::deletePurchase(qint64 id) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to delete purchases.")));
        return;
    }
    // Nothing is deleted here: the deletion sits in the callback given to the question, which
    // starts deleteConfirmed() with the id captured by value.
    ListScreenActions::askToDelete(
        this, Lang::translate(QStringLiteral("Delete Purchase")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this purchase?")),
        QStringLiteral("deletePurchase"),
        [this, id] { DetachedTask::start(deleteConfirmed(id), QStringLiteral("Delete purchase")); });
}

// Not a coroutine itself: it returns the helper's task directly. The error text is passed as a
// function, so it is read when the helper asks for it and not before the deletion has run.
QCoro::Task<void> PurchaseListScreen::deleteConfirmed(qint64 id) {
    PurchaseProvider* rows = _purchases;
    return ListScreenActions::deleteAndTell(
        this, rows, [rows, id] { return rows->deletePurchase(id); }, [rows] { return rows->errorMessage(); },
        Lang::translate(QStringLiteral("Purchase deleted successfully")),
        Lang::translate(QStringLiteral("Delete failed")));
}

QCoro::Task<void> PurchaseListScreen::syncNow() {
    PurchaseProvider* rows = _purchases;
    // The sync comes first and the load second, the reverse of the order in openList(), so the
    // reloaded rows can include what the sync changed.
    return ListScreenActions::syncAndReload(
        this, rows, [rows] { return rows->syncUnsyncedPurchases(); },
        [rows] { return rows->loadPurchases(); });
}

QCoro::Task<void> PurchaseListScreen::importPurchasesCsv() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add purchases.")));
        co_return;
    }
    PurchaseProvider* rows = _purchases;
    // The import result is put into words by purchaseImportText(), and the rows are read again
    // through loadImported() rather than the loadPurchases() used elsewhere.
    co_await ListScreenActions::importAndReload(
        this, rows, [rows] { return rows->importPurchasesFromCsv(); },
        [rows] { return rows->loadImported(); }, &purchaseImportText, QStringLiteral("purchaseImportResult"),
        QStringLiteral("purchaseImportOk"));
}
