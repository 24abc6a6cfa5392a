#include "desktop_screens/pos/pos_order_list.h"

#include "core/app_error.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/hold_sale_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_customer_section.h"
#include "desktop_screens/pos/service_sale_launcher.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QString orderRupees(Money amount) {
    return QStringLiteral("Rs ") + amount.toString();
}
} // namespace

PosOrderList::PosOrderList(PosProvider& pos, ShiftProvider& shifts, UserProvider* users, QWidget* parent)
    : QWidget(parent)
    , _pos(pos)
    , _shifts(shifts)
    , _users(users)
    , _model(new PosCartModel(pos, this))
    , _cart(new QTableView)
    , _customer(new PosCustomerSection(pos))
    , _discount(new QLineEdit(QStringLiteral("0")))
    , _method(new QComboBox)
    , _subTotal(new QLabel)
    , _tax(new QLabel)
    , _discountShown(new QLabel)
    , _total(new QLabel)
    , _pay(new QPushButton(Lang::translate(QStringLiteral("Payment"))))
    , _clear(new QPushButton(Lang::translate(QStringLiteral("Clear")))) {
    setObjectName(QStringLiteral("posOrderList"));
    PosShortcutTargets::attachOrderList(this, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_customer);
    connect(_customer, &PosCustomerSection::selectRequested, this, [this] { showCustomerSelectionDialog(); });
    _cart->setObjectName(QStringLiteral("cartView"));
    _cart->setModel(_model);
    _cart->setSelectionBehavior(QAbstractItemView::SelectRows);
    _cart->setSelectionMode(QAbstractItemView::SingleSelection);
    _cart->verticalHeader()->hide();
    _cart->horizontalHeader()->setSectionResizeMode(PosCartModel::itemColumn, QHeaderView::Stretch);
    layout->addWidget(_cart, 1);

    auto* form = new QFormLayout;
    _discount->setObjectName(QStringLiteral("discountField"));
    _method->setObjectName(QStringLiteral("paymentMethod"));
    _method->addItem(Lang::translate(QStringLiteral("Cash")), QStringLiteral("Cash"));
    _method->addItem(Lang::translate(QStringLiteral("Card")), QStringLiteral("Card"));
    // Wallet names are brands: shown as they are.
    _method->addItem(QStringLiteral("JazzCash"), QStringLiteral("JazzCash"));
    _method->addItem(QStringLiteral("EasyPaisa"), QStringLiteral("EasyPaisa"));
    form->addRow(Lang::translate(QStringLiteral("Discount")), _discount);
    form->addRow(Lang::translate(QStringLiteral("Payment Method")), _method);
    form->addRow(Lang::translate(QStringLiteral("Sub Total")), _subTotal);
    form->addRow(Lang::translate(QStringLiteral("Tax")), _tax);
    form->addRow(Lang::translate(QStringLiteral("Discount")), _discountShown);
    _total->setObjectName(QStringLiteral("totalPayable"));
    _total->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    form->addRow(Lang::translate(QStringLiteral("Total")), _total);
    layout->addLayout(form);

    _pay->setObjectName(QStringLiteral("paymentButton"));
    _pay->setProperty("role", "primary");
    _clear->setObjectName(QStringLiteral("clearButton"));
    // Held sales: park the cart, or take a parked one up again.
    _hold = new QPushButton(Lang::translate(QStringLiteral("Hold")));
    _hold->setObjectName(QStringLiteral("holdChip"));
    _held = new QPushButton;
    _held->setObjectName(QStringLiteral("heldChip"));
    auto* chips = new QHBoxLayout;
    chips->addWidget(_hold);
    chips->addWidget(_held);
    layout->addLayout(chips);
    connect(_hold, &QPushButton::clicked, this, [this] { HoldSaleDialog::holdSale(this, _pos); });
    connect(_held, &QPushButton::clicked, this, [this] { HeldSalesDialog::showHeldSales(this, _pos); });
    try {
        _pos.refreshHeldCount();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Held sales not counted: " + AppError::messageOf(error);
    }
    layout->addWidget(_clear);
    // Services sold at the till: "Add Service" with every kind, Ctrl+1 to Ctrl+8 preset.
    AppProviders* holders = AppProviders::current();
    _services = new ServiceSaleLauncher(_pos, holders ? &holders->serviceModule() : nullptr,
                                        holders ? &holders->digitalBanking() : nullptr,
                                        holders ? &holders->settings() : nullptr, this);
    _addService = new QPushButton(Lang::translate(QStringLiteral("Add Service")));
    _addService->setObjectName(QStringLiteral("addServiceButton"));
    _addService->setIcon(AppIcons::icon(QStringLiteral("add_circle"), AppTheme::primary()));
    connect(_addService, &QPushButton::clicked, this, [this] { _services->openChooser(); });
    layout->addWidget(_addService);
    layout->addWidget(_pay);

    connect(&_pos, &PosProvider::changed, this, [this] { _refresh(); });
    connect(_discount, &QLineEdit::textEdited, this,
            [this](const QString& text) { _pos.updateDiscount(Money::parse(text.trimmed()).value_or(Money())); });
    connect(_method, &QComboBox::currentIndexChanged, this,
            [this] { _pos.setPaymentMethod(_method->currentData().toString()); });
    connect(_clear, &QPushButton::clicked, this, [this] { _pos.clearCart(); });
    connect(_pay, &QPushButton::clicked, this, [this] { placeOrder(); });
    _refresh();
}

void PosOrderList::_refresh() {
    _subTotal->setText(orderRupees(_pos.subTotal()));
    _tax->setText(orderRupees(_pos.tax()));
    _discountShown->setText(orderRupees(_pos.discount()));
    _total->setText(orderRupees(_pos.totalPayable()));
    const int methodIndex = _method->findData(_pos.paymentMethod());
    if (methodIndex >= 0 && methodIndex != _method->currentIndex()) {
        const QSignalBlocker quiet(_method);
        _method->setCurrentIndex(methodIndex);
    }
    _pay->setEnabled(!_pos.isPlacingOrder() && !_checkoutRunning);
    _held->setText(Lang::translate(QStringLiteral("Held")) + QStringLiteral(" (%1)").arg(_pos.heldCount()));
    // The discount field follows a hold (back to 0) and a resume (the held discount).
    if (!_discount->hasFocus() && Money::parse(_discount->text().trimmed()).value_or(Money()) != _pos.typedDiscount()) {
        const Money typed = _pos.typedDiscount();
        _discount->setText(typed.minorUnits() % Money::minorUnitsPerUnit == 0 ? typed.toString(0) : typed.toString());
    }
}

void PosOrderList::showCustomerSelectionDialog() {
    AppProviders* providers = AppProviders::current();
    if (providers == nullptr) {
        return;
    }
    if (_customerDialog) {
        _customerDialog->raise();
        return;
    }
    auto* dialog = new CustomerSelectionDialog(
        &providers->customer(), [pos = &_pos](const Customer& customer) { pos->setCustomer(customer); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _customerDialog = dialog;
    dialog->open();
}

void PosOrderList::placeOrder() {
    if (_checkoutRunning || _pos.isPlacingOrder()) {
        return;
    }
    if (_pos.cartItems().isEmpty()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Cart is empty")));
        return;
    }
    if (!_shifts.activeShift()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Please start a shift first from Cash Register")));
        return;
    }
    _checkoutRunning = true;
    _pay->setEnabled(false);
    // The sale is charged without tax, shipping and round-off.
    _pos.updateShipping();
    _pos.updateTax(Money());
    _pos.toggleRoundoff();
    if (_pos.paymentMethod() != QLatin1String(PosProvider::cashMethod)) {
        _saveOrder(_pos.totalPayable());
        return;
    }
    auto* calculator = new CashCalculatorDialog(_pos.totalPayable(), this);
    calculator->setAttribute(Qt::WA_DeleteOnClose);
    connect(calculator, &QDialog::finished, this, [this, calculator](int result) {
        if (result == QDialog::Accepted) {
            _saveOrder(calculator->cashReceived());
        } else {
            _endCheckout();
        }
    });
    calculator->open();
}

void PosOrderList::_saveOrder(Money cashReceived) {
    _pos.setCashReceived(cashReceived);
    _pos.updateShipping();
    _pos.updateTax(Money());
    _pos.toggleRoundoff();
    std::optional<qint64> userId;
    if (_users && _users->currentUser()) {
        userId = _users->currentUser()->id;
    }
    const QList<CartItem> lines = _pos.cartItems();
    const std::optional<Order> order = _pos.placeOrder(userId);
    if (!order) {
        AppNotifier::error(this, QStringLiteral("Error placing order: ") +
                                     _pos.error().value_or(QStringLiteral("Order failed")));
        _endCheckout();
        return;
    }
    // The SIM and account balances the sale lowered are patched into their holders by the till state
    // (AppProviders), row by row.
    _shifts.refreshSummary();
    _discount->setText(QStringLiteral("0"));
    _endCheckout();
    AppNotifier::success(this, Lang::translate(QStringLiteral("Order placed successfully!")));
    emit orderPlaced(*order);
    emit receiptRequested(*order, lines);
}

void PosOrderList::openServiceDialogWithMode(ServiceMode mode) {
    _services->openWithMode(mode);
}

void PosOrderList::_endCheckout() {
    _checkoutRunning = false;
    _refresh();
}
