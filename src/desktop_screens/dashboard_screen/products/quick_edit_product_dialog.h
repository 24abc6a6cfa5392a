#pragma once

#include "models/product.h"

#include <QDialog>

class BusyButton;
class QLineEdit;
class QPushButton;

// The low-stock screen's quick edit of one product: name, prices, quantity and alert level. It only
// collects; the screen saves. Nothing typed is refused: a field that cannot be read keeps the
// product's value.
class QuickEditProductDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuickEditProductDialog(const Product& product, QWidget* parent = nullptr);

    // The listed product with the fields' values: the name trimmed (a blank one keeps the name),
    // prices read as amounts and counts as whole numbers (what cannot be read keeps its value), the
    // margin left out so it follows the new prices, and the product marked unsent.
    Product editedProduct() const;

    // While the save runs the button is disabled and shows a ring.
    void setSaving(bool saving);

    QLineEdit* nameField() const { return _name; }
    QLineEdit* purchasePriceField() const { return _purchasePrice; }
    QLineEdit* salePriceField() const { return _salePrice; }
    QLineEdit* quantityField() const { return _quantity; }
    QLineEdit* quantityAlertField() const { return _quantityAlert; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }

signals:
    void saveRequested();

private:
    Product _product;
    QLineEdit* _name;
    QLineEdit* _purchasePrice;
    QLineEdit* _salePrice;
    QLineEdit* _quantity;
    QLineEdit* _quantityAlert;
    BusyButton* _save;
    QPushButton* _cancel;
};
