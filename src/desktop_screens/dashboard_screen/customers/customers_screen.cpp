#include "desktop_screens/dashboard_screen/customers/customers_screen.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/customers/customer_details_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"
#include "desktop_screens/dashboard_screen/products/list_page_parts.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/app_providers.h"
#include "providers/customer_filter.h"
#include "providers/customer_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString customersModule = QStringLiteral("customers");

QWidget* customersEmptyArea(QWidget* parent) {
    QLabel* line = nullptr;
    QWidget* area = ListPageParts::emptyArea(QStringLiteral("people"),
                                             Lang::translate(QStringLiteral("No customers found")), parent, &line);
    auto* hint = new QLabel(Lang::translate(QStringLiteral("Add a new customer to get started")), area);
    hint->setProperty("role", "muted");
    hint->setAlignment(Qt::AlignCenter);
    // Under the first line, above the closing stretch.
    auto* column = static_cast<QVBoxLayout*>(area->layout());
    column->insertWidget(column->indexOf(line) + 1, hint);
    return area;
}
} // namespace

CustomersScreen::CustomersScreen(QWidget* parent)
    : QWidget(parent)
    , _model(nullptr)
    , _table(new ListTableView)
    , _search(new SearchField(Lang::translate(QStringLiteral("Search customers..."))))
    , _statusBox(new QComboBox)
    , _add(ListPageParts::addButton(Lang::translate(QStringLiteral("Add Customer")), QStringLiteral("addCustomer")))
    , _sync(ListPageParts::syncButton(QStringLiteral("syncCustomers")))
    , _total(new QLabel)
    , _area(new QStackedWidget) {
    if (AppProviders* providers = AppProviders::current()) {
        _customers = &providers->customer();
        _users = &providers->user();
    }
    _model = new CustomerTableModel(_customers, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementPage(QStringLiteral("Customers"), Lang::translate(QStringLiteral("Customers")),
                                    Lang::translate(QStringLiteral("Dashboard > Customers")), this);
    layout->addWidget(page);

    page->addHeadingAction(_add);
    page->addHeadingAction(_sync);

    _search->setObjectName(QStringLiteral("customerSearch"));
    _search->setFixedWidth(DesignScale::instance().w(250));
    _statusBox->setObjectName(QStringLiteral("customerStatusFilter"));
    for (const char* status : {CustomerFilter::allStatuses, CustomerFilter::activeStatus,
                               CustomerFilter::inactiveStatus}) {
        _statusBox->addItem(QString::fromLatin1(status));
    }

    _table->setObjectName(QStringLiteral("customerTable"));
    _table->setModel(_model);
    _table->setColumns({{0, 44}, {1.2}, {2.5}, {2.5}, {1.8}, {1.5}, {1.2}, {1.2},
                        {0, ListCellDelegate::actionsWidth(3) + 8}});
    _loading = ListPageParts::loadingArea(_area);
    _empty = customersEmptyArea(_area);
    _area->addWidget(_loading);
    _area->addWidget(_empty);
    _area->addWidget(_table);

    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    _total->setObjectName(QStringLiteral("customerTotal"));
    _total->setProperty("role", "muted");
    footerRow->addWidget(_total);
    footerRow->addStretch();
    footerRow->addWidget(ListPageParts::pager());
    QFrame* card = ListPageParts::card(_search, _statusBox, _area, footer, page);
    page->body()->addWidget(card, 1);

    connect(_add, &QPushButton::clicked, this, &CustomersScreen::showAddCustomerDialog);
    connect(_sync, &QPushButton::clicked, this, [this] { syncNow(); });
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
        connect(_statusBox, &QComboBox::activated, this,
                [this](int index) { _customers->setSelectedStatus(_statusBox->itemText(index)); });
        connect(_customers, &CustomerProvider::changed, this, &CustomersScreen::refresh);
    }
    if (_users != nullptr) {
        connect(_users, &UserProvider::changed, this, &CustomersScreen::refresh);
    }
    refresh();
    // After the first frame: ready, load, push what waits, load again.
    QTimer::singleShot(0, this, [this] { start(); });
}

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
    return _area->currentWidget();
}

void CustomersScreen::refresh() {
    _add->setVisible(may(QStringLiteral("add")));
    QStringList actions{QStringLiteral("eye")};
    if (may(QStringLiteral("edit"))) {
        actions << QStringLiteral("edit");
    }
    if (may(QStringLiteral("delete"))) {
        actions << QStringLiteral("delete");
    }
    _model->setActions(actions);
    if (_customers == nullptr) {
        _total->setText(Lang::translate(QStringLiteral("Total Customers: ")) + QLatin1Char('0'));
        _area->setCurrentWidget(_empty);
        return;
    }
    _total->setText(Lang::translate(QStringLiteral("Total Customers: ")) +
                    QString::number(_customers->customers().size()));
    _statusBox->setCurrentIndex(_statusBox->findText(_customers->selectedStatus()));
    if (_customers->isLoading()) {
        _area->setCurrentWidget(_loading);
    } else if (_customers->filteredCount() == 0) {
        _area->setCurrentWidget(_empty);
    } else {
        _area->setCurrentWidget(_table);
    }
}

QCoro::Task<void> CustomersScreen::start() {
    if (_customers == nullptr) {
        emit opened();
        co_return;
    }
    QPointer<CustomersScreen> self(this);
    QPointer<CustomerProvider> customers(_customers);
    try {
        co_await customers->init();
    } catch (const std::exception&) {
        // The load below keeps what is wrong with the store.
    }
    if (!self || !customers) {
        co_return;
    }
    co_await customers->loadCustomers();
    if (!self || !customers) {
        co_return;
    }
    const bool shown = co_await pushAndReload();
    if (shown) {
        emit opened();
    }
}

QCoro::Task<void> CustomersScreen::syncNow() {
    if (_customers == nullptr) {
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
    try {
        co_await customers->syncUnsyncedCustomers();
    } catch (const std::exception&) {
        // A push that cannot list its rows leaves them Pending; the screen shows the list as it is.
    }
    if (!self || !customers) {
        co_return false;
    }
    co_await customers->loadCustomers();
    co_return !self.isNull();
}

void CustomersScreen::viewRow(int row) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    if (_details) {
        _details->reject();
    }
    _details = new CustomerDetailsDialog(_model->customerAt(row), this);
    _details->setAttribute(Qt::WA_DeleteOnClose);
    _details->open();
}

void CustomersScreen::showAddCustomerDialog() {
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
    if (!id) {
        return;
    }
    MessageDialog* confirm = ListPageParts::deleteQuestion(
        this, Lang::translate(QStringLiteral("Delete Customer")),
        Lang::translate(QStringLiteral("Are you sure you want to delete this customer?")),
        QStringLiteral("deleteCustomerDialog"));
    const qint64 customerId = *id;
    connect(confirm, &QDialog::accepted, this, [this, customerId] { deleteCustomer(customerId); });
    confirm->open();
}

QCoro::Task<void> CustomersScreen::deleteCustomer(qint64 id) {
    if (_customers == nullptr) {
        co_return;
    }
    QPointer<CustomersScreen> self(this);
    QPointer<CustomerProvider> customers(_customers);
    const bool deleted = co_await customers->deleteCustomer(id);
    if (!self || !customers) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Customer deleted successfully")));
    } else {
        AppNotifier::error(this,
                           customers->errorMessage().value_or(Lang::translate(QStringLiteral("Delete failed"))));
    }
}
