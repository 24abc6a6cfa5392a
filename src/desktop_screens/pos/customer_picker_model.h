#pragma once

#include "models/customer.h"

#include <QAbstractListModel>

class CustomerProvider;

// The customers a cashier can pick at the till: the register's filtered customers, read in place
// (no copy), one row each. A new filter resets the rows; a customer rewritten in place changes its
// row only.
class CustomerPickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        EmailRole = Qt::UserRole + 1, // the e-mail, or "N/A" when the customer has none at all
        PhoneRole,
        InitialRole, // the first letter of the first name in capitals, "U" without one
        ActiveRole,  // bool
    };

    explicit CustomerPickerModel(CustomerProvider* customers, QObject* parent = nullptr);

    const Customer& customerAt(int row) const;
    static QString initialOf(const Customer& customer);
    static QString emailShownOf(const Customer& customer);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    CustomerProvider* _customers;
};
