#pragma once

#include "core/money.h"
#include "core/pos_shortcut_targets.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "models/cart_item.h"
#include "models/order.h"

#include <QPointer>
#include <QWidget>

class PosCartModel;
class PosCustomerSection;
class PosProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ServiceSaleLauncher;
class ShiftProvider;
class UserProvider;

// The till's order panel: the customer, the cart's lines, the order discount, the payment method,
// the amounts and the Payment button. Payment (and F10) runs the checkout: the cart must hold lines
// and the cashier a shift; the sale is charged without tax, shipping and round-off; cash goes
// through the cash calculator. One checkout runs at a time.
class PosOrderList : public QWidget, public PosOrderListTarget {
    Q_OBJECT
public:
    PosOrderList(PosProvider& pos, ShiftProvider& shifts, UserProvider* users, QWidget* parent = nullptr);

    // PosOrderListTarget
    void placeOrder() override;
    // Opens the choice of the sale's customer (the section's button and F2); once only at a time.
    void showCustomerSelectionDialog() override;
    // Ctrl+1 to Ctrl+8: the service sale dialog preset to the mode.
    void openServiceDialogWithMode(ServiceMode mode) override;

    bool isCheckoutRunning() const { return _checkoutRunning; }
    QTableView* cartView() const { return _cart; }
    QPushButton* paymentButton() const { return _pay; }
    QLineEdit* discountField() const { return _discount; }
    QComboBox* paymentMethodBox() const { return _method; }
    QPushButton* holdButton() const { return _hold; }
    QPushButton* heldButton() const { return _held; }
    PosCustomerSection* customerSection() const { return _customer; }
    CustomerSelectionDialog* customerDialog() const { return _customerDialog.data(); }
    QPushButton* addServiceButton() const { return _addService; }
    ServiceSaleLauncher* serviceLauncher() const { return _services; }

signals:
    // A sale was stored; the receipt preview starts from it.
    void orderPlaced(const Order& order);
    // The same sale with its cart lines as they were sold (their SKUs show in the preview).
    void receiptRequested(const Order& order, const QList<CartItem>& lines);

private:
    void _refresh();
    void _saveOrder(Money cashReceived);
    void _endCheckout();

    PosProvider& _pos;
    ShiftProvider& _shifts;
    UserProvider* _users;
    PosCartModel* _model;
    QTableView* _cart;
    PosCustomerSection* _customer;
    QPointer<CustomerSelectionDialog> _customerDialog;
    QLineEdit* _discount;
    QComboBox* _method;
    QLabel* _subTotal;
    QLabel* _tax;
    QLabel* _discountShown;
    QLabel* _total;
    QPushButton* _pay;
    QPushButton* _clear;
    QPushButton* _hold;
    QPushButton* _held;
    QPushButton* _addService = nullptr;
    ServiceSaleLauncher* _services = nullptr;
    bool _checkoutRunning = false;
};
