#include "desktop_screens/dashboard_screen/suppliers/supplier_table_model.h"

#include "core/localization/app_language.h"
#include "core/picture_file.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/dashboard_screen/widgets/list_table_delegate.h"
#include "providers/supplier_provider.h"

namespace {
const QColor supplierActiveGreen(0xFF00C853);
const QColor supplierInactiveRed(0xFFEF4444);
const QColor supplierSyncedGreen(0xFF4CAF50);
const QColor supplierPendingOrange(0xFFFF9800);
// Avatars are decoded at this size, enough for the row's circle on any screen.
constexpr int supplierAvatarPixels = 96;
} // namespace

SupplierTableModel::SupplierTableModel(SupplierProvider* suppliers, QObject* parent)
    : QAbstractTableModel(parent)
    , _suppliers(suppliers) {
    if (suppliers != nullptr) {
        connect(suppliers, &SupplierProvider::changed, this, [this] {
            beginResetModel();
            _avatars.clear();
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

const Supplier& SupplierTableModel::supplierAt(int row) const {
    return _suppliers->filteredSuppliers().at(row);
}

QString SupplierTableModel::codeOf(const Supplier& supplier) {
    return QStringLiteral("SU") + QString::number(supplier.id.value_or(0));
}

QPixmap SupplierTableModel::avatarOf(const Supplier& supplier) const {
    if (!supplier.imagePath || supplier.imagePath->isEmpty()) {
        return {};
    }
    const QString& path = *supplier.imagePath;
    auto known = _avatars.constFind(path);
    if (known == _avatars.cend()) {
        const QImage picture = PictureFile::read(path, QSize(supplierAvatarPixels, supplierAvatarPixels));
        known = _avatars.insert(path, picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    }
    return known.value();
}

QVariant SupplierTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !_suppliers || index.row() >= _suppliers->filteredSuppliers().size()) {
        return {};
    }
    using Kind = ListTableDelegate::Kind;
    const Supplier& row = supplierAt(index.row());
    const int column = index.column();
    if (role == ListTableDelegate::kindRole) {
        switch (column) {
        case check:
            return int(Kind::checkMark);
        case supplier:
            return int(Kind::avatar);
        case status:
        case sync:
            return int(Kind::badge);
        case actions:
            return int(Kind::actions);
        default:
            return int(Kind::text);
        }
    }
    if (column == status || column == sync) {
        const bool on = column == status ? row.status : row.isSynced == 1;
        if (role == Qt::DisplayRole) {
            if (column == status) {
                return Lang::translate(on ? QStringLiteral("Active") : QStringLiteral("Inactive"));
            }
            return Lang::translate(on ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        }
        if (role == ListTableDelegate::badgeColourRole) {
            if (column == status) {
                return on ? supplierActiveGreen : supplierInactiveRed;
            }
            return on ? supplierSyncedGreen : supplierPendingOrange;
        }
        if (role == ListTableDelegate::badgeStyleRole) {
            return int(ListTableDelegate::BadgeStyle::solid);
        }
        if (role == ListTableDelegate::badgeIconRole && column == sync) {
            return on ? QStringLiteral("check") : QStringLiteral("sync_problem");
        }
        return {};
    }
    if (column == supplier && role == Qt::DecorationRole) {
        return avatarOf(row);
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (column) {
        case code:
            return codeOf(row);
        case supplier:
            return row.fullName();
        case email:
            return row.email ? *row.email : QStringLiteral("N/A");
        case phone:
            return row.phone;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    }
    return {};
}

QVariant SupplierTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    static const char* const labels[] = {"", "Code", "Supplier", "Email", "Phone", "Status", "Sync", "Action"};
    if (role == Qt::DisplayRole && section >= 0 && section < columnTotal) {
        const QString label = QString::fromLatin1(labels[section]);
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
