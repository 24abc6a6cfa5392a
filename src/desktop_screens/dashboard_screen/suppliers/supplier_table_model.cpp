/*
 * Presents the provider's filtered suppliers as a table whose cells a list delegate draws as check
 * boxes, thumbnails, badges, action icons or text. The model keeps no rows of its own: each read
 * goes to the provider, and its change signal resets the model. Only the action icons and their
 * tips are stored here, set through setActions.
 */
#include "desktop_screens/dashboard_screen/suppliers/supplier_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_model.h"
#include "providers/supplier_provider.h"

namespace {
const QColor supplierActiveGreen(0xFF00C853);
const QColor supplierInactiveRed(0xFFEF4444);
const QColor supplierSyncedGreen(0xFF4CAF50);
const QColor supplierPendingOrange(0xFFFF9800);
} // namespace

SupplierTableModel::SupplierTableModel(SupplierProvider* suppliers, QObject* parent)
    : QAbstractTableModel(parent)
    , _suppliers(suppliers) {
    // Rows are read on demand, so there is nothing to copy between the two reset calls. They make
    // views drop their indexes, and the selection with them, and ask again.
    if (suppliers != nullptr) {
        connect(suppliers, &SupplierProvider::changed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
}

int SupplierTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !_suppliers ? 0 : static_cast<int>(_suppliers->filteredSuppliers().size());
}

int SupplierTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columnTotal;
}

// Nothing is checked here: the caller must have a provider and a row within the filtered list, as
// data() makes sure first.
const Supplier& SupplierTableModel::supplierAt(int row) const {
    return _suppliers->filteredSuppliers().at(row);
}

// The number is not padded: id 7 gives SU7, and a supplier without an id gives SU0.
QString SupplierTableModel::codeOf(const Supplier& supplier) {
    return QStringLiteral("SU") + QString::number(supplier.id.value_or(0));
}

void SupplierTableModel::setActions(const QStringList& icons) {
    // An unchanged list returns early and spares the views a repaint.
    if (icons == _actions) {
        return;
    }
    _actions = icons;
    _tips = ListTableModel::actionTips(icons);
    // With no rows, the last index would be row -1, so no change is announced.
    if (rowCount() > 0) {
        emit dataChanged(index(0, actions), index(rowCount() - 1, actions));
    }
}

QVariant SupplierTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !_suppliers || index.row() >= _suppliers->filteredSuppliers().size()) {
        return {};
    }
    const Supplier& row = supplierAt(index.row());
    const int column = index.column();
    // Answered before the column branches below, because the badge columns return for every role
    // and would hide their kind.
    if (role == ListCell::KindRole) {
        switch (column) {
        case check:
            return ListCell::Check;
        case supplier:
            return ListCell::Thumbnail;
        case status:
        case sync:
            return ListCell::Badge;
        case actions:
            return ListCell::Actions;
        default:
            return ListCell::Text;
        }
    }
    if (column == status || column == sync) {
        // Only the value 1 counts as synced; other values show as Pending.
        const bool on = column == status ? row.status : row.isSynced == 1;
        switch (role) {
        case Qt::DisplayRole:
            if (column == status) {
                return Lang::translate(on ? QStringLiteral("Active") : QStringLiteral("Inactive"));
            }
            return Lang::translate(on ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        case ListCell::ColourRole:
            if (column == status) {
                return on ? supplierActiveGreen : supplierInactiveRed;
            }
            return on ? supplierSyncedGreen : supplierPendingOrange;
        case ListCell::SolidRole:
            return true;
        case ListCell::IconRole:
            if (column == sync) {
                return on ? QStringLiteral("check") : QStringLiteral("sync_problem");
            }
            return {};
        default:
            return {};
        }
    }
    // Roles not handled here break out of the switch, so the name, tooltip and alignment still
    // come from the code below.
    if (column == supplier) {
        switch (role) {
        case ListCell::PathRole:
            return row.imagePath.value_or(QString());
        case ListCell::IconRole:
            return QStringLiteral("store");
        case ListCell::RoundRole:
            return true;
        default:
            break;
        }
    }
    if (column == actions) {
        return ListTableModel::actionsCell(role, _actions, _tips);
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (column) {
        case code:
            return codeOf(row);
        case supplier:
            return row.fullName();
        case email:
            // N/A stands for an absent e-mail only; one that is present but empty shows as blank.
            return row.email ? *row.email : QStringLiteral("N/A");
        case phone:
            return row.phone;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        // Cast to int because views read this role as a number. Badge and action cells have
        // already returned above.
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    }
    return {};
}

QVariant SupplierTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    // The order must follow the Column enum. The bounds test uses columnTotal, not the array's
    // length, so a new column needs its label here too.
    static const char* const labels[] = {"", "Code", "Supplier", "Email", "Phone", "Status", "Sync", "Action"};
    if (role == Qt::DisplayRole && section >= 0 && section < columnTotal) {
        const QString label = QString::fromLatin1(labels[section]);
        // The check column's blank label skips translation; its header shows the square icon below
        // instead.
        return label.isEmpty() ? QString() : Lang::translate(label);
    }
    if (role == Qt::DecorationRole && section == check) {
        return AppIcons::icon(QStringLiteral("square"), AppTheme::borderStrong());
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter | (section == actions ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}
