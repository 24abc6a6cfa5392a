/*
 * Presents the provider's filtered customers as a flat list model without keeping rows of its own.
 * Row count and row data are read from the provider at each call, and two of its signals are
 * turned into a model reset or a one-row change so that views read again. Without a provider the
 * model stays empty and connects nothing.
 */
#include "desktop_screens/pos/customer_picker_model.h"

#include "providers/customer_provider.h"

CustomerPickerModel::CustomerPickerModel(CustomerProvider* customers, QObject* parent)
    : QAbstractListModel(parent)
    , _customers(customers) {
    if (_customers == nullptr) {
        return;
    }
    connect(_customers, &CustomerProvider::filteredReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // No roles are listed in the signal, so views treat the whole row as changed.
    connect(_customers, &CustomerProvider::filteredRowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row), index(row));
        }
    });
}

// The row must be below rowCount(), which also rules out a missing provider. Copy the customer if
// it has to outlast a change of the list.
const Customer& CustomerPickerModel::customerAt(int row) const {
    return _customers->filteredAt(row);
}

QString CustomerPickerModel::initialOf(const Customer& customer) {
    return customer.firstName.isEmpty() ? QStringLiteral("U") : customer.firstName.left(1).toUpper();
}

// Only a missing e-mail gives "N/A"; one that is present but empty is shown empty.
QString CustomerPickerModel::emailShownOf(const Customer& customer) {
    return customer.email ? *customer.email : QStringLiteral("N/A");
}

int CustomerPickerModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent counts zero.
    if (parent.isValid() || _customers == nullptr) {
        return 0;
    }
    return static_cast<int>(_customers->filteredCount());
}

QVariant CustomerPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Customer& customer = customerAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return customer.fullName();
    case EmailRole:
        return emailShownOf(customer);
    case PhoneRole:
        return customer.phone;
    case InitialRole:
        return initialOf(customer);
    case ActiveRole:
        return customer.status;
    default:
        return {};
    }
}
