#pragma once

#include <QDialog>
#include <optional>

class HeldSalesProvider;
class QLineEdit;

// "Hold Sale": asks for an optional label and parks the till's cart under it.
class HoldSaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit HoldSaleDialog(QWidget* parent = nullptr);

    // Shown inside its parent's window (InWindowDialog): the label and Enter typed right after the
    // click on "Hold" reach it, and the keys typed right after it closes reach the till.
    void open() override;

    QString label() const;
    QLineEdit* labelField() const { return _label; }

    // The order panel's Hold chip: asks for the label, then (once "Hold" is chosen) parks the cart;
    // "Sale held" when it was, "Cart is empty" when there was nothing to park, the store's failure
    // otherwise. Cancelling (or closing the dialog) changes nothing.
    static void holdSale(QWidget* panel, HeldSalesProvider& held);

private:
    QLineEdit* _label;
};
