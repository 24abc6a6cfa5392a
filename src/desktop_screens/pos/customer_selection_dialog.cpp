/*
 * Lets the cashier pick a customer from a searchable list or add a new one, and hands the result
 * to a callback. The provider holds the list and the filter: typing in the search field goes to
 * it, and its change signal comes back to refresh, which chooses between the loading, empty and
 * list views. Loading starts once, after the dialog is first shown, and runs as a coroutine that
 * either the dialog or the provider may fail to outlive. A picked row calls the callback and then
 * closes the dialog, while an added customer calls it and leaves the dialog open.
 */
#include "desktop_screens/pos/customer_selection_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "desktop_screens/pos/customer_picker_model.h"
#include "desktop_screens/pos/customer_tile_delegate.h"
#include "desktop_screens/pos/pos_customer_dialog.h"
#include "providers/customer_provider.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The widgets made in the initializer list have no parent yet; they get one when the layouts take
// them in, and from then on the dialog's widget tree owns them. Both the provider and the callback
// may be empty, and each use in this class checks for that or tolerates it.
CustomerSelectionDialog::CustomerSelectionDialog(CustomerProvider* customers, SelectionAction onSelected,
                                                 QWidget* parent)
    : OverlayDialog(parent, OutsideClick::closes)
    , _customers(customers)
    , _onSelected(std::move(onSelected))
    , _model(new CustomerPickerModel(customers, this))
    , _search(new SearchField(Lang::translate(QStringLiteral("Search customers..."))))
    , _add(new QPushButton(Lang::translate(QStringLiteral("Add New Customer"))))
    , _close(new QPushButton)
    , _area(new ListStack(QStringLiteral("listLoading")))
    , _list(new QListView) {
    const DesignScale& scale = DesignScale::instance();
    setObjectName(QStringLiteral("customerSelectionDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Select Customer")));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(20), scale.h(16), scale.w(20), scale.h(16));
    column->setSpacing(scale.h(12));
    auto* titleRow = new QHBoxLayout;
    auto* heading = new QLabel(Lang::translate(QStringLiteral("Select Customer")), this);
    heading->setProperty("role", "heading");
    titleRow->addWidget(heading);
    titleRow->addStretch();
    _close->setObjectName(QStringLiteral("closeCustomerSelection"));
    _close->setFlat(true);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    titleRow->addWidget(_close);
    column->addLayout(titleRow);

    _search->setObjectName(QStringLiteral("customerPickerSearch"));
    _search->setClearButtonEnabled(true);
    column->addWidget(_search);
    _add->setObjectName(QStringLiteral("addNewCustomer"));
    _add->setProperty("variant", "primary");
    _add->setIcon(AppIcons::icon(QStringLiteral("plus"), Qt::white));
    _add->setCursor(Qt::PointingHandCursor);
    column->addWidget(_add);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::border().name()));
    column->addWidget(rule);

    _list->setObjectName(QStringLiteral("customerPickerList"));
    _list->setModel(_model);
    _list->setItemDelegate(new CustomerTileDelegate(_list));
    // The view may then measure one row and use that size for the rest, which holds only while the
    // delegate gives each row the same size.
    _list->setUniformItemSizes(true);
    // Without tracking, mouse moves reach the list only while a button is held, so a row could not
    // react to mere hovering.
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The call also hands back the label of the empty view through its last argument. That has to
    // happen before the first refresh(), which writes into the label.
    _area->setEmptyView(ListStack::emptyState(QStringLiteral("listEmpty"), QStringLiteral("people"),
                                              QString(), QString(), &_emptyText));
    _emptyText->setObjectName(QStringLiteral("customerPickerEmpty"));
    _area->setListView(_list);
    column->addWidget(_area, 1);

    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_add, &QPushButton::clicked, this, &CustomerSelectionDialog::showAddCustomerDialog);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    if (_customers != nullptr) {
        // Nothing chosen on the back office (a search, "Inactive") hides customers from the cashier.
        _customers->showEveryone();
        connect(_search, &SearchField::searchRequested, _customers, &CustomerProvider::setSearchQuery);
        connect(_customers, &CustomerProvider::changed, this, &CustomerSelectionDialog::refresh);
    }
    // The empty text names what is typed as soon as it is typed.
    connect(_search, &QLineEdit::textChanged, this, &CustomerSelectionDialog::refresh);

    refresh();
    _search->setFocus();
}

// Width and height are design units scaled to the screen, a starting size and not a fixed one.
QSize CustomerSelectionDialog::sizeHint() const {
    const DesignScale& scale = DesignScale::instance();
    return {scale.w(500), scale.h(600)};
}

QWidget* CustomerSelectionDialog::shownArea() const {
    return _area->currentWidget();
}

void CustomerSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event comes again whenever the dialog is hidden and shown, and the flag keeps the
    // load to the first time.
    if (!_started) {
        _started = true;
        // After the first frame: ready the store, then read the register afresh.
        QTimer::singleShot(0, this,
                           [this] { DetachedTask::start(load(), QStringLiteral("Customers load")); });
    }
}

QCoro::Task<void> CustomerSelectionDialog::load() {
    // Both pointers are guarded because the dialog and the provider can each be destroyed while
    // the coroutine waits. Work on the provider goes through the local pointer, so no member is
    // read after a wait.
    QPointer<CustomerSelectionDialog> self(this);
    QPointer<CustomerProvider> customers(_customers);
    if (!customers) {
        co_return;
    }
    try {
        co_await customers->init();
    } catch (const std::exception& error) {
        // The load meets the same store and keeps what is wrong with it in the register's error.
        qWarning().noquote() << "Customers store not opened for the choice: " + AppError::messageOf(error);
    }
    // Checked again after the wait, whether the store opened or not: a failed init does not stop
    // the load, but a closed and destroyed dialog or a lost provider does.
    if (!self || !customers) {
        co_return;
    }
    co_await customers->loadCustomers();
}

// Runs on each provider change and each keystroke, so it only reads state and never starts a load.
// Loading is passed on along with emptiness, and the empty text is written only when the list is
// empty and no load is running. With "ann" typed and no match it reads: No customers found for
// "ann".
void CustomerSelectionDialog::refresh() {
    const bool loading = _customers != nullptr && _customers->isLoading();
    const bool empty = _customers == nullptr || _customers->filteredCount() == 0;
    _area->showState(loading, empty);
    if (loading || !empty) {
        return;
    }
    const QString typed = _search->text();
    _emptyText->setText(typed.isEmpty() ? Lang::translate(QStringLiteral("No customers available"))
                                        : Lang::translate(QStringLiteral("No customers found for ")) +
                                              QLatin1Char('"') + typed + QLatin1Char('"'));
}

// A row outside the model is ignored without closing the dialog, so the cashier can simply pick
// again.
void CustomerSelectionDialog::pickRow(int row) {
    if (row < 0 || row >= _model->rowCount()) {
        return;
    }
    // A copy, not a reference: the callback is free to change the provider's list, which could
    // otherwise pull the customer away while it is still in use.
    const Customer chosen = _model->customerAt(row);
    if (_onSelected) {
        _onSelected(chosen);
    }
    // The callback comes first, so the choice has been handed over by the time anyone hears that
    // the dialog was accepted.
    accept();
}

void CustomerSelectionDialog::showAddCustomerDialog() {
    // While an add dialog is still up, another press brings it to the front in place of stacking a
    // second one.
    if (_quickAdd) {
        _quickAdd->raise();
        return;
    }
    auto* dialog = new POSCustomerDialog(_customers, this);
    // The dialog is made on the heap and open() returns at once, so it has to delete itself when
    // closed; otherwise each use would leave one behind until this dialog goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _quickAdd = dialog;
    // The new customer becomes the sale's at once, as a picked row does. The choice stays open over
    // the till, its list holding the new customer, until the cashier closes it or picks another row.
    connect(dialog, &POSCustomerDialog::customerAdded, this, [this](const Customer& customer) {
        if (_onSelected) {
            _onSelected(customer);
        }
    });
    dialog->open();
}
