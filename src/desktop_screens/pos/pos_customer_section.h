#pragma once

#include <QWidget>

class PosProvider;
class QLabel;
class QPushButton;
class QStackedWidget;

// The order panel's customer of the sale: "Select Customer" (F2) while the sale is a walk-in one;
// else the customer's name, e-mail ("N/A" without one), phone and "city, country", with a red cross
// that takes the customer off the sale. Follows every change of the till state.
class PosCustomerSection : public QWidget {
    Q_OBJECT
public:
    explicit PosCustomerSection(PosProvider& pos, QWidget* parent = nullptr);

    QPushButton* selectButton() const { return _select; }
    QPushButton* clearButton() const { return _clear; }
    QLabel* nameLabel() const { return _name; }
    QLabel* emailLabel() const { return _email; }
    QLabel* phoneLabel() const { return _phone; }
    QLabel* placeLabel() const { return _place; }

signals:
    void selectRequested();

private:
    void refresh();

    PosProvider& _pos;
    QPushButton* _clear;
    QPushButton* _select;
    QStackedWidget* _body;
    QWidget* _details;
    QLabel* _name;
    QLabel* _email;
    QLabel* _phone;
    QLabel* _place;
};
