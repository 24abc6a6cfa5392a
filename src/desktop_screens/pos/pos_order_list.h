#pragma once

#include "core/values/money.h"
#include "core/shell/pos_shortcut_targets.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "desktop_screens/pos/pos_order_list_panel_components/empty_cart_state.h"
#include "desktop_screens/pos/pos_order_list_panel_components/payment_method_button.h"
#include "models/cart_item.h"
#include "models/order.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DigitalBankingProvider;
class ServiceModuleProvider;
class CustomerProvider;
class SettingsProvider;
class CartTableView;
class PosCartModel;
class PosCustomerSection;
class HeldSalesProvider;
class PosProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class ServiceSaleLauncher;
class ShiftProvider;
class UserProvider;

// The holders beyond the sale's own the order panel reads, where the till has them: the settings
// (the tax line; the sale's own settings without them), the customers to choose from, and the SIMs
// and accounts services are sold through.
struct OrderPanelHolders {
    SettingsProvider* settings = nullptr;
    CustomerProvider* customers = nullptr;
    ServiceModuleProvider* sims = nullptr;
    DigitalBankingProvider* accounts = nullptr;
};

// The till's order panel, one scrolling column above two footer buttons: the header with the
// clear-cart icon, the customer of the sale, the order details with the Hold, Held and Clear all
// chips, the cart's lines (quantity, unit price and line discount edited in place), the payment
// summary with the order discount, and the payment methods; below, "Add Service" and "Payment".
//
// Payment (and F10) runs the checkout: the cart must hold lines and the cashier a shift; the sale is
// charged the Total Payable shown (the tax the settings ask for, without shipping and round-off);
// cash goes through the cash calculator. One checkout runs at a time. The order Discount field shows
// the discount that applies. The panel only shows the till's state and hands the cashier's actions
// to it.
class PosOrderList : public QWidget, public PosOrderListTarget {
    Q_OBJECT
public:
    PosOrderList(PosProvider& pos, HeldSalesProvider& held, ShiftProvider& shifts, UserProvider* users,
                 OrderPanelHolders more = {}, QWidget* parent = nullptr);
    ~PosOrderList() override;

    // PosOrderListTarget
    void placeOrder() override;
    // Opens the choice of the sale's customer (the section's button and F2); once only at a time.
    void showCustomerSelectionDialog() override;
    // Ctrl+1 to Ctrl+8: the service sale dialog preset to the mode.
    void openServiceDialogWithMode(ServiceMode mode) override;
    // The header's delete icon and "Clear all": asks before the cart is emptied.
    void askToClearCart();
    // The keys typed into the field were a scanner's code, not a figure (TillKeysToSearch): what the
    // panel said of the figure they made (the discount capped at the subtotal) is taken back.
    void takeBackWordsOf(const QLineEdit* field);

    bool isCheckoutRunning() const { return _checkoutRunning; }
    QScrollArea* scrollArea() const { return _scroll; }
    QLabel* orderBadge() const { return _orderBadge; }
    QPushButton* headerClearButton() const { return _headerClear; }
    QLabel* itemsBadge() const { return _itemsBadge; }
    QPushButton* holdButton() const { return _hold; }
    QPushButton* heldButton() const { return _held; }
    BadgeButton* clearAllButton() const { return _clearAll; }
    QTableView* cartView() const;
    PosCartModel* cartModel() const { return _model; }
    EmptyCartState* emptyCartState() const { return _empty; }
    QLineEdit* discountField() const { return _discount; }
    QLabel* subTotalLabel() const { return _subTotal; }
    QLabel* taxCaption() const { return _taxCaption; }
    QLabel* taxLabel() const { return _tax; }
    QLabel* totalLabel() const { return _total; }
    // The payment method button of the English name; none for another name.
    PaymentMethodButton* methodButton(const QString& method) const;
    BadgeButton* paymentButton() const { return _pay; }
    BadgeButton* addServiceButton() const { return _addService; }
    PosCustomerSection* customerSection() const { return _customer; }
    CustomerSelectionDialog* customerDialog() const { return _customerDialog.data(); }
    MessageDialog* clearCartDialog() const { return _clearDialog.data(); }
    ServiceSaleLauncher* serviceLauncher() const { return _services; }

signals:
    // A sale was stored; the receipt preview starts from it.
    void orderPlaced(const Order& order);
    // The same sale with its cart lines as they were sold (their SKUs show in the preview).
    void receiptRequested(const Order& order, const QList<CartItem>& lines);

protected:
    // Enter in the order Discount field ends the typing there; it does not go on to the till's Enter
    // (which would add a product).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each part is made in the widget given, where it stays.
    QWidget* _buildHeader(QWidget* parent);
    QWidget* _buildOrderDetailsHeader(QWidget* parent);
    QWidget* _buildPaymentSummary(QWidget* parent);
    QWidget* _buildPaymentSelection(QWidget* parent);
    QWidget* _buildFooterButtons(QWidget* parent);
    void _refresh();
    void _applyTypedDiscount(const QString& text);
    void _showDiscount(Money discount);
    void _followTill();
    void _saveOrder(Money cashReceived);
    void _endCheckout();

    PosProvider& _pos;
    HeldSalesProvider& _heldSales;
    ShiftProvider& _shifts;
    UserProvider* _users;
    OrderPanelHolders _more;
    PosCartModel* _model;
    QScrollArea* _scroll = nullptr;
    QLabel* _orderBadge = nullptr;
    QPushButton* _headerClear = nullptr;
    PosCustomerSection* _customer = nullptr;
    QPointer<CustomerSelectionDialog> _customerDialog;
    QLabel* _itemsBadge = nullptr;
    QPushButton* _hold = nullptr;
    QPushButton* _held = nullptr;
    BadgeButton* _clearAll = nullptr;
    CartTableView* _cart = nullptr;
    EmptyCartState* _empty = nullptr;
    QLineEdit* _discount = nullptr;
    QLabel* _subTotal = nullptr;
    QLabel* _taxCaption = nullptr;
    QLabel* _tax = nullptr;
    QLabel* _total = nullptr;
    QList<PaymentMethodButton*> _methods;
    BadgeButton* _addService = nullptr;
    BadgeButton* _pay = nullptr;
    QPointer<MessageDialog> _clearDialog;
    ServiceSaleLauncher* _services = nullptr;
    bool _checkoutRunning = false;
    // The warning that the discount typed was capped, while the typing that made it may still turn
    // out to be a code.
    std::optional<quint64> _capWarning;
    QMetaObject::Connection _following;
};
