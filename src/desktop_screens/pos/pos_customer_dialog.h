#pragma once

#include "core/widgets/overlay_dialog.h"
#include "models/customer.h"

class BusyButton;
class ContactFields;
class CustomerProvider;
class QLineEdit;
class QPushButton;

// The till's quick add of a customer: first and last name, phone and address. "Add Customer" stores
// the customer through the register (trimmed, active, without e-mail), closes at once and hands it on
// with its new local id; the register sends it to the server behind the till, which never waits for
// the server. It opens inside its parent's window with the first name taking the keyboard: a name
// typed right after the click that opened it reaches it. A click beside it closes it unsaved.
class POSCustomerDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit POSCustomerDialog(CustomerProvider* customers, QWidget* parent = nullptr);

    QLineEdit* firstNameField() const;
    QLineEdit* lastNameField() const;
    QLineEdit* phoneField() const;
    QLineEdit* addressField() const;
    BusyButton* addButton() const { return _add; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }

    // The customer made of the fields as the quick add stores it.
    Customer typedCustomer() const;
    void saveCustomer();

signals:
    // Stored, with its local id; the dialog has closed.
    void customerAdded(const Customer& customer);

private:
    CustomerProvider* _customers;
    ContactFields* _fields = nullptr;
    BusyButton* _add;
    QPushButton* _cancel;
    QPushButton* _close;
};
