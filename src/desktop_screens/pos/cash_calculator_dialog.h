#pragma once

#include "core/values/money.h"
#include "core/widgets/overlay_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Takes the cash handed over for a cash sale: the amount to pay, the cash received (typed, or the
// exact amount with one button), the change to return or the amount still missing. Confirming is
// possible only while the cash covers the amount; the dialog then closes as accepted and
// cashReceived() holds what was typed. Amounts are compared in minor units. The amount to pay may
// change while it is open (a product scanned meanwhile joins the sale); the cash typed stays. It opens inside its
// parent's window: the cash typed right after the pay key reaches it, and the keys typed right after
// it closes reach the till. A click beside it does not close it.
class CashCalculatorDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit CashCalculatorDialog(Money totalAmount, QWidget* parent = nullptr);

    Money totalAmount() const { return _total; }
    // The sale's total changed: shown, and the change or shortfall follows against the cash typed.
    void setTotalAmount(Money totalAmount);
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

    Money _total;
    Money _received;
    QLabel* _totalValue;
    QLineEdit* _field;
    QPushButton* _exact;
    QPushButton* _confirm;
    QLabel* _changeValue;
};
