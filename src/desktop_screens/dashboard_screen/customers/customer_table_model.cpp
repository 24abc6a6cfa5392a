#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "providers/customer_provider.h"

CustomerTableModel::CustomerTableModel(CustomerProvider* customers, QObject* parent)
    : QAbstractTableModel(parent)
    , _customers(customers) {
    if (_customers == nullptr) {
        return;
    }
    connect(_customers, &CustomerProvider::filteredReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(_customers, &CustomerProvider::filteredRowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    });
}

void CustomerTableModel::setActions(const QStringList& actions) {
    if (actions == _actions) {
        return;
    }
    _actions = actions;
    _tips.clear();
    for (const QString& action : actions) {
        _tips << Lang::translate(action == QLatin1String("eye")    ? QStringLiteral("View")
                                 : action == QLatin1String("edit") ? QStringLiteral("Edit")
                                                                   : QStringLiteral("Delete"));
    }
    if (rowCount() > 0) {
        emit dataChanged(index(0, ActionColumn), index(rowCount() - 1, ActionColumn));
    }
}

const Customer& CustomerTableModel::customerAt(int row) const {
    return _customers->filteredAt(row);
}

QString CustomerTableModel::codeOf(const Customer& customer) {
    return QStringLiteral("CU") + (customer.id ? QString::number(*customer.id) : QString());
}

int CustomerTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || _customers == nullptr) {
        return 0;
    }
    return static_cast<int>(_customers->filteredCount());
}

int CustomerTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Customer& customer = customerAt(index.row());
    switch (index.column()) {
    case CheckColumn:
        return role == ListCell::KindRole ? QVariant(ListCell::Check) : QVariant();
    case CodeColumn:
        return role == Qt::DisplayRole ? QVariant(codeOf(customer)) : QVariant();
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            return customer.fullName();
        case ListCell::KindRole:
            return ListCell::Thumbnail;
        case ListCell::PathRole:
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
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case ListCell::SolidRole:
            return true;
        case Qt::DisplayRole:
            return Lang::translate(customer.status ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        case ListCell::ColourRole:
            return QColor(QLatin1String(customer.status ? activeColour : inactiveColour));
        default:
            return {};
        }
    case SyncColumn:
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case ListCell::SolidRole:
            return true;
        case Qt::DisplayRole:
            return Lang::translate(customer.isSynced == 1 ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        case ListCell::ColourRole:
            return customer.isSynced == 1 ? AppTheme::success() : AppTheme::warning();
        case ListCell::IconRole:
            return customer.isSynced == 1 ? QStringLiteral("check") : QStringLiteral("sync_problem");
        default:
            return {};
        }
    case ActionColumn:
        if (role == ListCell::KindRole) {
            return ListCell::Actions;
        }
        if (role == ListCell::ActionsRole) {
            return _actions;
        }
        if (role == ListCell::ActionTipsRole) {
            return _tips;
        }
        return {};
    default:
        return {};
    }
}

QVariant CustomerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DecorationRole && section == CheckColumn) {
        return AppIcons::icon(QStringLiteral("check_box_outline"), AppTheme::textMuted());
    }
    if (role == Qt::TextAlignmentRole && section == ActionColumn) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const headings[] = {"",        "Code",    "Customer", "Email", "Phone",
                                           "Country", "Status", "Sync",     "Action"};
    if (section <= CheckColumn || section >= ColumnCount) {
        return QString();
    }
    return Lang::translate(QString::fromLatin1(headings[section]));
}
