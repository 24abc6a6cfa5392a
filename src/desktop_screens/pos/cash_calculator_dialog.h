#pragma once

#include "core/values/money.h"
#include "core/widgets/overlay_dialog.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Takes the cash handed over for a cash sale: the amount to pay, the cash received (typed, or the
// exact amount with one button), the change to return or the amount still missing. Confirming is
// possible only while the cash covers the amount; the dialog then closes as accepted and
// cashReceived() holds what was typed. A cash received that the till refuses (its holder's check,
// asked at the confirmation) is said there and keeps the dialog open with the figure in the field,
// to be mended. Amounts are compared in minor units. The amount to pay may
// change while it is open (a product scanned meanwhile joins the sale); the cash typed stays. It opens inside its
// parent's window: the cash typed right after the pay key reaches it, and the keys typed right after
// it closes reach the till. A click beside it does not close it.
class CashCalculatorDialog : public OverlayDialog {
    Q_OBJECT
public:
    // Why the cash received is not taken, in words for the cashier; nothing when it is.
    using Refusal = std::function<std::optional<QString>(Money cashReceived)>;

    explicit CashCalculatorDialog(Money totalAmount, QWidget* parent = nullptr);

    void setRefusal(Refusal refusal) { _refusal = std::move(refusal); }

    Money totalAmount() const { return _total; }
    // The sale's total changed: shown, and the change or shortfall follows against the cash typed.
    void setTotalAmount(Money totalAmount);
    // The total and the change written again in the saved currency (the till tells it when that
    // changes); the cash typed stays as it is.
    void showAmountsAgain();
    // The typed amount; 0 when the field is empty or holds no amount ("1,000" and letters included).
    Money cashReceived() const { return _received; }
    Money change() const { return _received - _total; }
    bool canConfirm() const { return _received >= _total; }

    QLineEdit* cashField() const { return _field; }
    QPushButton* exactButton() const { return _exact; }
    QPushButton* confirmButton() const { return _confirm; }
    QLabel* changeLabel() const { return _changeValue; }

private:
    void _calculateChange();
    void _setExactAmount();
    void _confirmPayment();

    Refusal _refusal;
    Money _total;
    Money _received;
    QLabel* _totalValue;
    QLineEdit* _field;
    QPushButton* _exact;
    QPushButton* _confirm;
    QLabel* _changeValue;
};
