/*
 * Builds the suppliers page from a ListPage frame: action buttons, search field, status filter,
 * footer and a table fed by the supplier state holder. User input goes to the holder, and its
 * changed signal brings control back to refresh(), which redraws the counts, the filter and the
 * list, empty or loading state. The first show queues one load and push of the register, and
 * opened() is emitted when that is over. Longer work runs as detached coroutines, so the code
 * after an await relies on guarded pointers instead of assuming that the page still exists.
 */
#include "desktop_screens/dashboard_screen/suppliers/suppliers_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_details_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/supplier_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

namespace {
// The module key given to hasPermission together with "add", "edit" or "delete".
const QString suppliersModule = QStringLiteral("suppliers");
// The position of a word here is also its position in the filter box. The activated handler turns
// an index into a word and refresh() turns the word back into an index, so the words must match
// what the holder keeps as its selected status.
const QStringList supplierStatusEntries{QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive")};

// A function-local static is built on the first call, so an opener can be set at any point of
// start-up. It is handed out by reference because setLedgerOpener() assigns through it; until then
// it is empty and tests false.
SuppliersScreen::LedgerOpener& ledgerOpener() {
    static SuppliersScreen::LedgerOpener opener;
    return opener;
}

// Passed to importAndReload() to word the result. With 8 imported and 2 failed out of 10 it gives
// three lines, one for each count, joined by line breaks.
QString supplierImportText(const CsvImportResult& summary) {
    QStringList lines{Lang::translate(QStringLiteral("Successfully Imported:")) + QLatin1Char(' ') +
                          QString::number(summary.success),
                      Lang::translate(QStringLiteral("Failed:")) + QLatin1Char(' ') + QString::number(summary.failed),
                      Lang::translate(QStringLiteral("Total")) + QStringLiteral(": ") + QString::number(summary.total)};
    // An empty line sets the errors apart from the counts. At most the first five are listed, so a
    // file with hundreds of bad rows still gives a message of readable size; mid() simply returns
    // fewer when there are fewer.
    if (!summary.errors.isEmpty()) {
        lines << QString();
        lines << summary.errors.mid(0, 5);
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// The opener is shared by all pages of this class, and a later call replaces the earlier one.
// Setting an empty function brings back the notice in openLedger().
void SuppliersScreen::setLedgerOpener(LedgerOpener opener) {
    ledgerOpener() = std::move(opener);
}

// The order matters here: the holder pointer and the page frame come first, because the rights,
// the model and the first refresh() all read them. The user holder is set in the initializer list,
// so may() already works in the body.
SuppliersScreen::SuppliersScreen(const FrameHolders& frame, SupplierProvider& suppliers, QWidget* parent)
    : QWidget(parent)
    , _users(&frame.user) {
    setObjectName(QStringLiteral("SuppliersScreen"));
    _suppliers = &suppliers;
    _page = new ListPage(frame, QStringLiteral("Suppliers"), Lang::translate(QStringLiteral("Suppliers")),
                         Lang::translate(QStringLiteral("Dashboard > Suppliers")), this);

    // The rights behind the buttons and the icons are read when the page is built.
    const bool mayAdd = may(QStringLiteral("add"));
    // These two decide only which icons are drawn. The flows behind them ask may() again when they
    // run, so a right withdrawn while the page is open still takes effect.
    const bool mayEdit = may(QStringLiteral("edit"));
    const bool mayDelete = may(QStringLiteral("delete"));
    QPushButton* importButton = _page->addImportButton(QStringLiteral("importSuppliersButton"));
    QPushButton* addButton =
        _page->addAddButton(QStringLiteral("Add Supplier"), QStringLiteral("addSupplierButton"));
    QPushButton* syncButton = _page->addSyncButton(QStringLiteral("syncSuppliersButton"));
    // Import creates suppliers too, so it follows the "add" right. The buttons are hidden, not
    // left out, which lets the connections further down be made without null checks.
    importButton->setVisible(mayAdd);
    addButton->setVisible(mayAdd);
    ListStack* stack = _page->addList(QStringLiteral("supplierArea"), QStringLiteral("suppliersLoading"),
                                      QStringLiteral("supplierCard"));
    _search = _page->addSearch(QStringLiteral("Search"), QStringLiteral("supplierSearch"));
    _filter = _page->addFilter(QStringLiteral("supplierStatusFilter"), supplierStatusEntries);
    _footer = _page->addFooter(QStringLiteral("Total Suppliers: %1"), QStringLiteral("supplierFooter"));

    _model = new SupplierTableModel(_suppliers, this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("supplierTable"));
    _table->setModel(_model);
    // Details and ledger are offered to everybody; edit and delete depend on the rights. With both
    // rights there are four icons, the number the last column's width is reckoned for.
    QStringList actionIcons{QStringLiteral("eye"), QStringLiteral("ledger")};
    if (mayEdit) {
        actionIcons << QStringLiteral("edit");
    }
    if (mayDelete) {
        actionIcons << QStringLiteral("delete");
    }
    _model->setActions(actionIcons);
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                // The row is a position in the filtered list, which may have become shorter since
                // the icon was painted, or the holder may be gone. Such a click is dropped.
                if (!_suppliers || row < 0 || row >= _suppliers->filteredSuppliers().size()) {
                    return;
                }
                // A copy, not a reference: the flows below may lead the holder to reload its list,
                // and the supplier has to stay valid meanwhile.
                const Supplier supplier = _suppliers->filteredSuppliers().at(row);
                if (action == QLatin1String("eye")) {
                    showSupplierDetails(supplier);
                } else if (action == QLatin1String("ledger")) {
                    openLedger(supplier);
                } else if (action == QLatin1String("edit")) {
                    showEditSupplierDialog(supplier);
                } else if (action == QLatin1String("delete") && supplier.id) {
                    deleteSupplier(*supplier.id);
                }
            });
    // Relative widths of the text columns; the check mark and the actions keep their width.
    table->setColumns({{0, 48},
                       {1.2, 0},
                       {2.5, 0},
                       {2.5, 0},
                       {1.8, 0},
                       {1.2, 0},
                       {1.4, 0},
                       {0, ListCellDelegate::actionsWidth(4) + 8}});
    // Shown in place of the table when no supplier passes the search and filter, and also when the
    // holder is gone.
    stack->setEmptyView(ListStack::emptyState(QStringLiteral("noSuppliers"), QStringLiteral("people"),
                                              Lang::translate(QStringLiteral("No suppliers found"))));
    stack->setListView(_table);

    if (_suppliers) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_search);
        _search->setText(_suppliers->searchQuery());
        // One signal covers loading, data, search and filter changes; refresh() reads everything
        // anew and needs no details of what changed.
        connect(_suppliers, &SupplierProvider::changed, this, &SuppliersScreen::refresh);
    }
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_suppliers) {
            _suppliers->setSearchQuery(text);
        }
    });
    // activated comes only from a choice by the user, not from setCurrentIndex(). That is why
    // refresh() can set the box without sending the status back to the holder and starting a loop.
    connect(_filter, &QComboBox::activated, this, [this](int index) {
        if (_suppliers) {
            _suppliers->setSelectedStatus(supplierStatusEntries.value(index));
        }
    });
    connect(addButton, &QPushButton::clicked, this, &SuppliersScreen::showAddSupplierDialog);
    // A click handler cannot await, so the coroutine is handed to DetachedTask with a name to tell
    // it by. The same goes for the sync button.
    connect(importButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(importSuppliersCsv(), QStringLiteral("Import suppliers CSV")); });
    connect(syncButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Suppliers sync")); });
    // Shows what the holder already has, so a page built again is not blank until the load started
    // by showEvent() is done.
    refresh();
}

// The answer is no when the user holder no longer exists, so a missing holder never grants a
// right.
bool SuppliersScreen::may(const QString& action) const {
    return _users && _users->hasPermission(suppliersModule, action);
}

// A widget gets this event each time it is shown, for example when the user comes back to the
// page. The flag limits the opening load to the first time.
void SuppliersScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    // Set before the timer is queued; otherwise a second show ahead of the timer would queue a
    // second load.
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(openRegister(), QStringLiteral("Suppliers load")); });
}

// Emits opened() on the early way out as well, so that whoever waits for it is not left waiting
// when there is no holder.
QCoro::Task<void> SuppliersScreen::openRegister() {
    SupplierProvider* rows = _suppliers;
    if (!rows) {
        emit opened();
        co_return;
    }
    // The page can be destroyed while the load is awaited. The guarded pointer lives in the
    // coroutine's frame and is the only way the page is reached afterwards.
    QPointer<SuppliersScreen> self(this);
    // A failing init() is logged and does not stop the load that follows.
    try {
        rows->init();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Suppliers: " + AppError::messageOf(error);
    }
    // The steps capture the holder and not the page, so running them does not depend on the page's
    // members.
    co_await ListScreenActions::loadAndPush(
        this, rows, [rows] { return rows->loadSuppliers(); },
        [rows] { return rows->syncUnsyncedSuppliers(); }, false, QStringLiteral("Suppliers: "));
    if (self) {
        emit self->opened();
    }
}

// Runs on every change of the holder and once from the constructor. It only reads the holder, so
// it cannot set off another change itself.
void SuppliersScreen::refresh() {
    if (!_suppliers) {
        // Without a holder the page counts as not loading and empty, which shows the empty view.
        _page->stack()->showState(false, true);
        return;
    }
    // The footer counts all suppliers, not the filtered ones: with 40 suppliers and 3 matches it
    // still says 40.
    _footer->setCount(_suppliers->suppliers().size());
    // A status that is not among the entries gives -1, which leaves the box with no entry chosen;
    // the placeholder then shows the holder's own word. "Inactive", for example, gives 2.
    const int statusPosition = static_cast<int>(supplierStatusEntries.indexOf(_suppliers->selectedStatus()));
    _filter->setCurrentIndex(statusPosition);
    if (statusPosition < 0) {
        _filter->setPlaceholderText(_suppliers->selectedStatus());
    }
    _page->stack()->showState(_suppliers->isLoading(), _suppliers->filteredSuppliers().isEmpty());
}

// Asks for the right again although the button is hidden without it, since the method is public
// and the right may have changed since the page was built.
void SuppliersScreen::showAddSupplierDialog() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add suppliers.")));
        return;
    }
    // The holder reloads its list after a save; the dialog's callback has nothing more to do.
    auto* dialog = new AddSupplierDialog(
        *_suppliers, [](const Supplier&) {}, window());
    // open() returns at once and nobody keeps the pointer, so the dialog has to delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Works like showAddSupplierDialog(), with its own right and the supplier to start from.
void SuppliersScreen::showEditSupplierDialog(const Supplier& supplier) {
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to edit suppliers.")));
        return;
    }
    auto* dialog = new EditSupplierDialog(
        *_suppliers, supplier, [](const Supplier&) {}, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SuppliersScreen::showSupplierDetails(const Supplier& supplier) {
    auto* dialog = new SupplierDetailsDialog(supplier, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Uses the opener set from outside if there is one; otherwise the user gets a notice instead of a
// dead icon.
void SuppliersScreen::openLedger(const Supplier& supplier) {
    if (ledgerOpener()) {
        ledgerOpener()(this, supplier);
        return;
    }
    AppNotifier::info(this, Lang::translate(QStringLiteral("The supplier ledger is not available yet.")));
}

// Only the id is carried through the question, not the supplier, so the answer does not depend on
// the list staying as it was. Nothing is deleted until the user confirms.
void SuppliersScreen::deleteSupplier(qint64 id) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to delete suppliers.")));
        return;
    }
    ListScreenActions::askToDelete(
        this, Lang::translate(QStringLiteral("Delete Supplier")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this supplier?")),
        QStringLiteral("deleteSupplier"),
        [this, id] { DetachedTask::start(deleteConfirmed(id), QStringLiteral("Delete supplier")); });
}

// Not a coroutine itself: it passes on the task of deleteAndTell(). The steps therefore capture
// the pointer and the id by value, as this function's locals are gone while the task is still
// running.
QCoro::Task<void> SuppliersScreen::deleteConfirmed(qint64 id) {
    SupplierProvider* rows = _suppliers;
    return ListScreenActions::deleteAndTell(
        this, rows, [rows, id] { return rows->deleteSupplier(id); }, [rows] { return rows->errorMessage(); },
        Lang::translate(QStringLiteral("Supplier deleted successfully")), QStringLiteral("Failed to delete supplier"));
}

// Hands over the push and the reload as two steps, captured by value for the same reason as in
// deleteConfirmed().
QCoro::Task<void> SuppliersScreen::syncNow() {
    SupplierProvider* rows = _suppliers;
    return ListScreenActions::syncAndReload(
        this, rows, [rows] { return rows->syncUnsyncedSuppliers(); },
        [rows] { return rows->loadSuppliers(); });
}

// The right is checked before anything else, so a user without it gets the message and no import
// is started.
QCoro::Task<void> SuppliersScreen::importSuppliersCsv() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add suppliers.")));
        co_return;
    }
    SupplierProvider* rows = _suppliers;
    co_await ListScreenActions::importAndReload(
        this, rows, [rows] { return rows->importSuppliersFromCsv(); },
        [rows] { return rows->loadSuppliers(); }, &supplierImportText, QStringLiteral("supplierImportResult"),
        QStringLiteral("supplierImportOk"));
}
