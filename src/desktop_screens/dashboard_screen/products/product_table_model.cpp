/*
 * Presents the provider's filtered products as a flat, read-only table without copying them:
 * counts and cells are read from the provider on each call. The provider's signals are turned into
 * the model's begin and end calls, so views stay in step as long as each change is announced
 * before it is made and confirmed after. Cells describe their look through the ListCell roles, and
 * setPermissions decides which action names the action cells carry.
 */
#include "desktop_screens/dashboard_screen/products/product_table_model.h"

#include "core/localization/app_language.h"
#include "core/values/decimal_text.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "providers/product_provider.h"

#include <QIcon>

const QString ProductTableModel::restockAction = QStringLiteral("add_box");
const QString ProductTableModel::editAction = QStringLiteral("edit");
const QString ProductTableModel::deleteAction = QStringLiteral("delete");

ProductTableModel::ProductTableModel(ProductProvider* products, QObject* parent)
    : QAbstractTableModel(parent)
    , _products(products) {
    // Runs before the null check so that the action list is filled even without a provider; it
    // begins as restock and the dash.
    setPermissions(false, false);
    if (!_products) {
        return;
    }
    // Qt needs each begin call while the old rows are still in place and the matching end call
    // once the new ones are. A provider that changed its list before the first signal, or left out
    // the second, would leave views with wrong indexes.
    connect(_products, &ProductProvider::filteredAboutToReset, this, [this] { beginResetModel(); });
    connect(_products, &ProductProvider::filteredReset, this, [this] { endResetModel(); });
    connect(_products, &ProductProvider::filteredRowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(_products, &ProductProvider::filteredRowInserted, this, [this](int) { endInsertRows(); });
    connect(_products, &ProductProvider::filteredRowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(_products, &ProductProvider::filteredRowRemoved, this, [this](int) { endRemoveRows(); });
    // No roles are named in dataChanged, so views treat each role of the whole row as changed.
    connect(_products, &ProductProvider::filteredRowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount_ - 1)); });
}

int ProductTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells in a table have no children. Without a provider the
    // table is simply empty.
    return parent.isValid() || !_products ? 0 : _products->filteredCount();
}

int ProductTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

void ProductTableModel::setPermissions(bool canEdit, bool canDelete) {
    QStringList actions{restockAction};
    if (canEdit) {
        actions.append(editAction);
    }
    if (canDelete) {
        actions.append(deleteAction);
    }
    // With neither right the list is restock and a dash; with edit alone it is restock and edit,
    // with no dash.
    if (!canEdit && !canDelete) {
        actions.append(QStringLiteral("—"));
    }
    // An unchanged list sends no signal. Otherwise only the action column is announced, and only
    // when there are rows, since index(rowCount() - 1, ...) would be invalid in an empty table.
    if (actions == _actions) {
        return;
    }
    _actions = actions;
    if (rowCount() > 0) {
        emit dataChanged(index(0, actionColumn), index(rowCount() - 1, actionColumn));
    }
}

// Unlike data(), this checks nothing: the caller must have a provider and a row from 0 up to
// rowCount() - 1.
const Product& ProductTableModel::productAt(int row) const {
    return _products->filteredAt(row);
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !_products || index.row() >= _products->filteredCount()) {
        return {};
    }
    const Product& product = _products->filteredAt(index.row());
    // Only the value 1 counts as synced; any other number shows as pending.
    const bool synced = product.isSynced == 1;
    switch (index.column()) {
    case checkColumn:
        return role == ListCell::KindRole ? QVariant(ListCell::Check) : QVariant();
    case nameColumn:
        if (role == ListCell::KindRole) {
            return ListCell::Thumbnail;
        }
        if (role == ListCell::PathRole) {
            return product.imagePath.value_or(QString());
        }
        // The name cell answers its two special roles above and leaves the switch for its text,
        // which is served below with the plain columns. The check, sync and action columns always
        // return inside the switch.
        break;
    case syncColumn:
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case Qt::DisplayRole:
            return Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        case ListCell::ColourRole:
            return synced ? AppTheme::success() : AppTheme::warning();
        case ListCell::IconRole:
            return synced ? QStringLiteral("check") : QStringLiteral("warning");
        default:
            return {};
        }
    case actionColumn:
        if (role == ListCell::KindRole) {
            return ListCell::Actions;
        }
        return role == ListCell::ActionsRole ? QVariant(_actions) : QVariant();
    default:
        break;
    }
    // The tooltip repeats the cell's text, so a value cut short in a narrow column can still be
    // read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case skuColumn:
            return product.sku;
        case nameColumn:
            return product.name;
        case categoryColumn:
            return product.category;
        case brandColumn:
            return product.brand;
        case priceColumn:
            return MoneyText::shownAround(DecimalText::of(product.salePrice));
        case quantityColumn:
            return QString::number(product.quantity);
        default:
            return {};
        }
    }
    return {};
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (section == actionColumn ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::DecorationRole && section == checkColumn) {
        // Built on the first request and shared from then on, so it keeps the colour the theme
        // gave at that moment.
        static const QIcon box = AppIcons::icon(QStringLiteral("check_box_outline"), AppTheme::textMuted());
        return box;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Indexed by the section number, so the order must match the column constants, and a new
    // column needs its title at the same place. The titles are translated on each request rather
    // than stored.
    static const char* const titles[] = {"",           "SKU", "Product Name", "Category", "Brand",
                                         "Sale Price", "Qty", "Sync",         "Action"};
    if (section <= checkColumn || section >= columnCount_) {
        return QString();
    }
    return Lang::translate(QString::fromLatin1(titles[section]));
}
