#pragma once

#include "models/customer.h"

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class BusyButton;
class ContactFields;
class CustomerProvider;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ToggleSwitch;

// The form shared by the add and edit dialogs of a customer: picture, names, contact and address,
// country and status. Its save button tests the first name (and the e-mail against the stored ones),
// hands the customer to the register, and closes once the register stored it. Texts are stored
// exactly as typed. A dialog closed while its save runs lets the save finish and shows nothing more.
class CustomerFormDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* firstNameField() const;
    QLineEdit* lastNameField() const;
    QLineEdit* emailField() const;
    QLineEdit* phoneField() const;
    QLineEdit* addressField() const;
    QLineEdit* cityField() const;
    QLineEdit* stateField() const;
    QLineEdit* postalCodeField() const;
    QComboBox* countryBox() const;
    ToggleSwitch* statusSwitch() const { return _status; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* removeImageButton() const { return _removeImage; }
    // The country as it will be stored: the chosen one, or the text the dialog opened with.
    const QString& countryText() const;
    const std::optional<QString>& imagePath() const { return _imagePath; }
    bool isSaving() const { return _saving; }

    void pickImage();
    void removeImage();

signals:
    // The customer was stored; it carries its local id.
    void saved(const Customer& customer);

protected:
    // Without a customer the dialog adds one; with one it edits it.
    CustomerFormDialog(const std::optional<Customer>& editing, CustomerProvider* customers, QWidget* parent);

private:
    void showPicture();
    Customer typedCustomer() const;
    QCoro::Task<void> save();
    void setSaving(bool saving);

    std::optional<Customer> _editing;
    CustomerProvider* _customers;
    ContactFields* _fields = nullptr;
    ToggleSwitch* _status;
    BusyButton* _save;
    QPushButton* _cancel;
    QPushButton* _close;
    QPushButton* _upload;
    QPushButton* _removeImage;
    QLabel* _picture;
    std::optional<QString> _imagePath;
    bool _saving = false;
};

// Adds a customer: every field empty, no picture, active.
class AddCustomerDialog : public CustomerFormDialog {
    Q_OBJECT
public:
    explicit AddCustomerDialog(CustomerProvider* customers, QWidget* parent = nullptr);
};

// Edits a customer of the register's list, starting from its stored values.
class EditCustomerDialog : public CustomerFormDialog {
    Q_OBJECT
public:
    EditCustomerDialog(const Customer& customer, CustomerProvider* customers, QWidget* parent = nullptr);
};
