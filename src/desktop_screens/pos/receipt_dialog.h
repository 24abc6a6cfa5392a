#pragma once

#include "core/values/money.h"
#include "core/widgets/overlay_dialog.h"
#include "models/cart_item.h"
#include "models/order.h"
#include "models/order_line_transfer.h"
#include "providers/receipt_provider.h"

#include <QCoroTask>
#include <optional>

class BusyButton;
class QPushButton;
class QVBoxLayout;
class SettingsProvider;

// The receipt preview of a sale: its number, date and customer, its lines, totals and payment, and
// the two actions "Download PDF" and "Print Receipt". The till opens it after a sale with the stored
// order and the sale's lines (for their SKUs); other screens open it with a stored order alone, whose
// lines then come from the order. It shows the order's figures (ReceiptFigures), the ones its
// receipt prints, and computes nothing but the till lines' totals, written in the saved currency (again
// when it changes while the dialog is open). Its own ReceiptProvider prints and saves with the saved
// shop settings. It opens inside its parent's window: an Esc typed right after
// the sale's Enter closes it, and the next sale's keys reach the till. A click beside it closes it.
class ReceiptDialog : public OverlayDialog {
    Q_OBJECT
public:
    ReceiptDialog(const Order& order, std::optional<QList<CartItem>> cartItems, SettingsProvider* settings,
                  QWidget* parent = nullptr);

    ReceiptProvider& receipts() const { return *_receipts; }
    QPushButton* downloadButton() const { return _download; }
    BusyButton* printButton() const { return _print; }

    QCoro::Task<void> print();
    QCoro::Task<void> download();

    // "5 Jan 2025, 09:07".
    static QString formatDate(const QDateTime& date);

private:
    struct Line {
        QString name;
        QString sku;
        qint64 quantity = 0;
        Money total;
        // A transfer's amount and fee, under its name.
        std::optional<OrderLineTransfer> transfer;
    };
    QWidget* buildHeader();
    QWidget* buildOrderInfo();
    QWidget* buildItemsList();
    QWidget* buildTotals();
    QWidget* buildPaymentInfo();
    QWidget* buildActions();
    void refreshActions();
    // The lines, the totals and the payment made again, in the saved currency.
    void showAmountsAgain();

    Order _order;
    ReceiptFigures _figures;
    std::optional<QList<CartItem>> _cartItems;
    QList<Line> _lines;
    // Why the order's stored lines cannot be read, when they cannot: the dialog says so, and its
    // receipt can be neither printed nor saved.
    std::optional<QString> _unreadableLines;
    ReceiptProvider* _receipts;
    QVBoxLayout* _column = nullptr;
    // The parts that show amounts.
    QWidget* _itemsList = nullptr;
    QWidget* _totals = nullptr;
    QWidget* _paymentInfo = nullptr;
    QPushButton* _download = nullptr;
    BusyButton* _print = nullptr;
};
