/*
 * Presents the provider's filtered customers to the table view without holding any of them. Its
 * cells are read from the provider on demand, while the provider's signals tell the view which
 * rows to drop or repaint. The row actions and their tips are the only display state kept here,
 * set from outside and shared by all rows.
 */
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/list_cell.h"
#include "providers/customer_provider.h"

CustomerTableModel::CustomerTableModel(CustomerProvider* customers, QObject* parent)
    : ListTableModel({"", "Code", "Customer", "Email", "Phone", "Country", "Status", "Sync", "Action"}, parent)
    , _customers(customers) {
    if (_customers == nullptr) {
        return;
    }
    // The model has no rows of its own, so an empty reset is enough to make views read everything
    // again.
    connect(_customers, &CustomerProvider::filteredReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(_customers, &CustomerProvider::filteredRowChanged, this, [this](int row) {
        // A row outside the current filtered list is ignored, so views never hear of an index they
        // do not have.
        if (row >= 0 && row < rowCount()) {
            rowChanged(row);
        }
    });
}

void CustomerTableModel::setActions(const QStringList& actions) {
    // The order counts too: the same actions in another order are a change.
    if (actions == _actions) {
        return;
    }
    _actions = actions;
    _tips = actionTips(actions);
    actionsChanged();
}

// Tests neither the row nor the provider: compare the row with rowCount() first, which is 0
// without a provider.
const Customer& CustomerTableModel::customerAt(int row) const {
    return _customers->filteredAt(row);
}

// Id 42 gives "CU42"; a customer without an id gives "CU" alone.
QString CustomerTableModel::codeOf(const Customer& customer) {
    return QStringLiteral("CU") + (customer.id ? QString::number(*customer.id) : QString());
}

int CustomerTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell's children, and a flat table has none.
    if (parent.isValid() || _customers == nullptr) {
        return 0;
    }
    return static_cast<int>(_customers->filteredCount());
}

QVariant CustomerTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Customer& customer = customerAt(index.row());
    switch (index.column()) {
    case CheckColumn:
        return checkCell(role);
    case CodeColumn:
        return role == Qt::DisplayRole ? QVariant(codeOf(customer)) : QVariant();
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            return customer.fullName();
        case ListCell::KindRole:
            return ListCell::Thumbnail;
        case ListCell::PathRole:
            // No picture gives an empty path; the "person" icon is offered beside it in either
            // case.
            return customer.imagePath.value_or(QString());
        case ListCell::IconRole:
            return QStringLiteral("person");
        case ListCell::RoundRole:
        case ListCell::BoldRole:
            return true;
        default:
            return {};
        }
    case EmailColumn:
        // No e-mail at all reads "N/A"; an empty one stays empty.
        return role == Qt::DisplayRole ? QVariant(customer.email.value_or(QStringLiteral("N/A"))) : QVariant();
    case PhoneColumn:
        return role == Qt::DisplayRole ? QVariant(customer.phone) : QVariant();
    case CountryColumn:
        return role == Qt::DisplayRole ? QVariant(customer.country) : QVariant();
    case StatusColumn:
        return statusCell(customer.status, role, QColor(QLatin1String(activeColour)),
                          QColor(QLatin1String(inactiveColour)), true);
    case SyncColumn:
        // Only the value 1 counts as synced; any other number shows as not synced.
        return syncCell(customer.isSynced == 1, role, true);
    case ActionColumn:
        return actionsCell(role, _actions, _tips);
    default:
        return {};
    }
}
