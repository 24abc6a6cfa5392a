#pragma once

#include "models/product.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Restock Product": the product's name and its stock as the row showed it, and the quantity to
// add. The screen reads the field when "Update Stock" is pressed and closes the dialog itself.
class RestockDialog : public QDialog {
    Q_OBJECT
public:
    RestockDialog(const Product& product, QWidget* parent);

    QLineEdit* quantityField() const { return _quantity; }
    QPushButton* updateButton() const { return _update; }

signals:
    void updateRequested();

private:
    QLineEdit* _quantity;
    QPushButton* _update;
};
