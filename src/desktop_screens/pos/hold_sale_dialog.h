#pragma once

#include "core/widgets/overlay_dialog.h"

#include <optional>

class HeldSalesProvider;
class QLineEdit;

// "Hold Sale": asks for an optional label and parks the till's cart under it. It opens inside its
// parent's window: the label and Enter typed right after the click on "Hold" reach it, and the keys
// typed right after it closes reach the till. A click beside it closes it without a label.
class HoldSaleDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit HoldSaleDialog(QWidget* parent = nullptr);

    QString label() const;
    QLineEdit* labelField() const { return _label; }

    // The order panel's Hold chip: asks for the label, then (once "Hold" is chosen) parks the cart;
    // "Sale held" when it was, "Cart is empty" when there was nothing to park, the store's failure
    // otherwise. Cancelling (or closing the dialog) changes nothing.
    static void holdSale(QWidget* panel, HeldSalesProvider& held);

private:
    QLineEdit* _label;
};
