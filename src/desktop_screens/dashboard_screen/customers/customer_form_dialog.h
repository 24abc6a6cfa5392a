#pragma once

#include "models/customer.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class BusyButton;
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
    // The countries offered, in this order.
    static const QStringList& countries();

    QLineEdit* firstNameField() const { return _firstName; }
    QLineEdit* lastNameField() const { return _lastName; }
    QLineEdit* emailField() const { return _email; }
    QLineEdit* phoneField() const { return _phone; }
    QLineEdit* addressField() const { return _address; }
    QLineEdit* cityField() const { return _city; }
    QLineEdit* stateField() const { return _state; }
    QLineEdit* postalCodeField() const { return _postalCode; }
    QComboBox* countryBox() const { return _countryBox; }
    ToggleSwitch* statusSwitch() const { return _status; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }
    QPushButton* uploadButton() const { return _upload; }
    QPushButton* removeImageButton() const { return _removeImage; }
    // The country as it will be stored: the chosen one, or the text the dialog opened with.
    const QString& countryText() const { return _country; }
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
    QLineEdit* addField(class QGridLayout* grid, int row, int column, int span, const QString& label,
                        const QString& objectName);
    void showPicture();
    Customer typedCustomer() const;
    QCoro::Task<void> save();
    void setSaving(bool saving);

    std::optional<Customer> _editing;
    CustomerProvider* _customers;
    QLineEdit* _firstName = nullptr;
    QLineEdit* _lastName = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _phone = nullptr;
    QLineEdit* _address = nullptr;
    QLineEdit* _city = nullptr;
    QLineEdit* _state = nullptr;
    QLineEdit* _postalCode = nullptr;
    QComboBox* _countryBox;
    ToggleSwitch* _status;
    BusyButton* _save;
    QPushButton* _cancel;
    QPushButton* _close;
    QPushButton* _upload;
    QPushButton* _removeImage;
    QLabel* _picture;
    QString _country;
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
