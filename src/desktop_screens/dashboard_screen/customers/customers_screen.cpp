/*
 * Builds the customers page and links its controls to the shared customer provider. Search and
 * status choices go to the provider, whose change signal brings control back to refresh(), where
 * buttons, row actions, count and shown area are set from its current state. Loading, pushing and
 * deleting run as detached coroutines that can outlive the screen, so each holds guarded pointers
 * and tests them after a wait before it touches a member. Row actions go through the model to find
 * the customer, and dialogs are opened without blocking.
 */
#include "desktop_screens/dashboard_screen/customers/customers_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/customers/customer_details_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "providers/customer_filter.h"
#include "providers/customer_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QTimer>

namespace {
const QString customersModule = QStringLiteral("customers");
} // namespace

// The initialisers of _add and _sync call into _page, so _page must stay declared before them in
// the class. The model is made in the body, once _customers is set.
CustomersScreen::CustomersScreen(const FrameHolders& frame, CustomerProvider& customers, QWidget* parent)
    : QWidget(parent)
    , _page(new ListPage(frame, QStringLiteral("Customers"), Lang::translate(QStringLiteral("Customers")),
                         Lang::translate(QStringLiteral("Dashboard > Customers")), this,
                         ListPage::compactLook()))
    , _model(nullptr)
    , _table(new ListTableView)
    , _add(_page->addAddButton(QStringLiteral("Add Customer"), QStringLiteral("addCustomer"),
                               QStringLiteral("plus")))
    , _sync(_page->addSyncButton(QStringLiteral("syncCustomers"))) {
    _customers = &customers;
    _users = &frame.user;
    _model = new CustomerTableModel(_customers, this);
    ListStack* stack =
        _page->addList(QString(), QStringLiteral("listLoading"), QStringLiteral("customerCard"));
    _search = _page->addSearch(QStringLiteral("Search customers..."), QStringLiteral("customerSearch"));
    QStringList statuses;
    for (const char* status : {CustomerFilter::allStatuses, CustomerFilter::activeStatus,
                               CustomerFilter::inactiveStatus}) {
        statuses << QString::fromLatin1(status);
    }
    _statusBox = _page->addFilter(QStringLiteral("customerStatusFilter"), statuses);

    _table->setObjectName(QStringLiteral("customerTable"));
    _table->setModel(_model);
    // One entry for each column, in the order of CustomerTableModel::Column. The last is wide
    // enough for three icons (eye, edit, delete) plus 8, so a fourth action needs a larger number
    // here.
    _table->setColumns({{0, 44}, {1.2}, {2.5}, {2.5}, {1.8}, {1.5}, {1.2}, {1.2},
                        {0, ListCellDelegate::actionsWidth(3) + 8}});
    stack->setEmptyView(
        ListStack::emptyState(QStringLiteral("listEmpty"), QStringLiteral("people"),
                              Lang::translate(QStringLiteral("No customers found")),
                              Lang::translate(QStringLiteral("Add a new customer to get started"))));
    stack->setListView(_table);
    _footer = _page->addFooter(QStringLiteral("Total Customers: %1"), QStringLiteral("customerTotal"));

    connect(_add, &QPushButton::clicked, this, &CustomersScreen::showAddCustomerDialog);
    connect(_sync, &QPushButton::clicked, this,
            [this] { DetachedTask::start(syncNow(), QStringLiteral("Customers sync")); });
    // The strings are the ones refresh() puts into the model; a new action needs a branch here as
    // well, or its click does nothing.
    connect(_table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                if (action == QLatin1String("eye")) {
                    viewRow(row);
                } else if (action == QLatin1String("edit")) {
                    editRow(row);
                } else if (action == QLatin1String("delete")) {
                    deleteRow(row);
                }
            });
    if (_customers != nullptr) {
        // The field starts empty on every opening, and so does the register's search.
        _customers->setSearchQuery(QString());
        connect(_search, &SearchField::searchRequested, _customers, &CustomerProvider::setSearchQuery);
        // activated comes only from the user's choice, so refresh() can set the box's index
        // without sending the status back to the provider.
        connect(_statusBox, &QComboBox::activated, this,
                [this](int index) { _customers->setSelectedStatus(_statusBox->itemData(index).toString()); });
        connect(_customers, &CustomerProvider::changed, this, &CustomersScreen::refresh);
    }
    if (_users != nullptr) {
        // A change of user or rights redraws the Add button and the row actions at once.
        connect(_users, &UserProvider::changed, this, &CustomersScreen::refresh);
    }
    // Needs _add, _model, _footer and _statusBox, so it stays after all of them are created.
    refresh();
    // After the first frame: ready, load, push what waits, load again.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(start(), QStringLiteral("Customers load")); });
}

// Asks the provider anew on each call, so a right withdrawn while the page is open takes effect at
// the next action.
bool CustomersScreen::may(const QString& action) const {
    return _users != nullptr && _users->hasPermission(customersModule, action);
}

CustomerFormDialog* CustomersScreen::formDialog() const {
    return _form.data();
}

CustomerDetailsDialog* CustomersScreen::detailsDialog() const {
    return _details.data();
}

QWidget* CustomersScreen::shownArea() const {
    return _page->stack()->currentWidget();
}

void CustomersScreen::refresh() {
    _add->setVisible(may(QStringLiteral("add")));
    // Viewing is offered without a test of rights; edit and delete are added only when allowed.
    QStringList actions{QStringLiteral("eye")};
    if (may(QStringLiteral("edit"))) {
        actions << QStringLiteral("edit");
    }
    if (may(QStringLiteral("delete"))) {
        actions << QStringLiteral("delete");
    }
    _model->setActions(actions);
    if (_customers == nullptr) {
        _footer->setCount(0);
        _page->stack()->showState(false, true);
        return;
    }
    // Counts the whole register and not the filtered rows: with 50 customers and 3 matches the
    // footer gets 50, while the empty state below goes by the 3.
    _footer->setCount(_customers->customers().size());
    _statusBox->setCurrentIndex(_statusBox->findData(_customers->selectedStatus()));
    _page->stack()->showState(_customers->isLoading(), _customers->filteredCount() == 0);
}

QCoro::Task<void> CustomersScreen::start() {
    if (_customers == nullptr) {
        emit opened();
        co_return;
    }
    // The coroutine may resume after the page was left. These locals live in its own frame, so
    // they can be read even when this is gone.
    QPointer<CustomersScreen> self(this);
    QPointer<CustomerProvider> customers(_customers);
    try {
        co_await customers->init();
    } catch (const std::exception& error) {
        // The load below meets the same store and keeps what is wrong with it.
        qWarning().noquote() << "Customers store not opened: " + AppError::messageOf(error);
    }
    if (!self || !customers) {
        co_return;
    }
    // Shows the stored customers before the push starts, so a slow push does not keep the list
    // from the user.
    co_await customers->loadCustomers();
    if (!self || !customers) {
        co_return;
    }
    // True means the screen still exists, which is what makes the emit below allowed.
    const bool shown = co_await pushAndReload();
    if (shown) {
        emit opened();
    }
}

QCoro::Task<void> CustomersScreen::syncNow() {
    // A refused sync ends here without synced(), so a listener must not count on one signal for
    // each press.
    if (_customers == nullptr || SyncOutcome::refusedWhileRestoring(this)) {
        co_return;
    }
    const bool shown = co_await pushAndReload();
    if (shown) {
        emit synced();
    }
}

QCoro::Task<bool> CustomersScreen::pushAndReload() {
    QPointer<CustomersScreen> self(this);
    QPointer<CustomerProvider> customers(_customers);
    // The error text is kept until the test below has shown that the screen still exists; the
    // notice needs it as parent.
    std::optional<QString> unsent;
    try {
        co_await customers->syncUnsyncedCustomers();
    } catch (const std::exception& error) {
        // A push that cannot list its rows leaves them Pending: the user hears why.
        unsent = AppError::messageOf(error);
    }
    if (!self || !customers) {
        co_return false;
    }
    if (unsent) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("The customers were not sent:")) +
                                     QLatin1Char('\n') + *unsent);
    }
    // Runs after a failed push too, so the table shows what the register now holds.
    co_await customers->loadCustomers();
    // Tested once more, because the screen may have been closed during this last load.
    co_return !self.isNull();
}

void CustomersScreen::viewRow(int row) {
    // The row comes from outside and the filter may have shortened the list since; customerAt()
    // does not test it.
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // At most one details dialog stays open: the earlier one is rejected first. As dialogs delete
    // themselves on closing, _details is a QPointer and turns null by itself.
    if (_details) {
        _details->reject();
    }
    _details = new CustomerDetailsDialog(_model->customerAt(row), this);
    _details->setAttribute(Qt::WA_DeleteOnClose);
    _details->open();
}

void CustomersScreen::showAddCustomerDialog() {
    // Tested although refresh() hides the button, since this method is public and rights can
    // change between two refreshes.
    if (!may(QStringLiteral("add"))) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("You don't have permission to add customers.")));
        return;
    }
    if (_form) {
        _form->reject();
    }
    _form = new AddCustomerDialog(_customers, this);
    _form->setAttribute(Qt::WA_DeleteOnClose);
    _form->open();
}

void CustomersScreen::editRow(int row) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // The row is tested before the right, so a stale row ends silently and only a real one can
    // bring the warning.
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("You don't have permission to edit customers.")));
        return;
    }
    if (_form) {
        _form->reject();
    }
    _form = new EditCustomerDialog(_model->customerAt(row), _customers, this);
    _form->setAttribute(Qt::WA_DeleteOnClose);
    _form->open();
}

void CustomersScreen::deleteRow(int row) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::warning(this,
                             Lang::translate(QStringLiteral("You don't have permission to delete customers.")));
        return;
    }
    const std::optional<qint64> id = _model->customerAt(row).id;
    // Without a local id there is nothing to name the customer by in the provider, so no question
    // is asked.
    if (!id) {
        return;
    }
    MessageDialog* confirm = ListScreenActions::deleteQuestion(
        this, Lang::translate(QStringLiteral("Delete Customer")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this customer?")),
        QStringLiteral("deleteCustomerDialog"));
    // The id is kept instead of the row: while the question is open, a reload or a new filter may
    // put another customer at that row.
    const qint64 customerId = *id;
    connect(confirm, &QDialog::accepted, this, [this, customerId] {
        DetachedTask::start(deleteCustomer(customerId), QStringLiteral("Delete customer"));
    });
    confirm->open();
}

QCoro::Task<void> CustomersScreen::deleteCustomer(qint64 id) {
    if (_customers == nullptr) {
        co_return;
    }
    QPointer<CustomersScreen> self(this);
    QPointer<CustomerProvider> customers(_customers);
    // Nothing is removed from the table here; the rows follow the provider's signals.
    const bool deleted = co_await customers->deleteCustomer(id);
    if (!self || !customers) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Customer deleted successfully")));
    } else {
        // The provider's own message comes first, and the general text stands in when it has none.
        AppNotifier::error(this,
                           customers->errorMessage().value_or(Lang::translate(QStringLiteral("Delete failed"))));
    }
}
