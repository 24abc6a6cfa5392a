/*
 * Presents a given list of products as table rows with a stock status. It does not pick the
 * products itself: the caller passes those that are low, and the status only tells an empty stock
 * from the rest. setProducts() passes new rows to the base class along with a row comparison, and
 * data() answers by column and then by role.
 */
#include "desktop_screens/dashboard_screen/products/low_stock_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

namespace {
// Covers the product fields that data() reads. A new column that shows another field needs that
// field here too, or its changes would not count as a difference.
bool sameLowStockRow(const Product& a, const Product& b) {
    return a.name == b.name && a.category == b.category && a.sku == b.sku && a.quantity == b.quantity &&
           a.quantityAlert == b.quantityAlert && a.imagePath == b.imagePath;
}
} // namespace

LowStockTableModel::LowStockTableModel(QObject* parent)
    : ListTableModel({"", "Product Name", "Category", "SKU", "Qty", "Alert", "Status", "Action"}, parent) {}

void LowStockTableModel::setProducts(const QList<Product>& products, bool editable) {
    // The edit flag affects the action cell of every row, so takeRows() is told whether it stayed
    // the same. The new flag is set in the callback, leaving the moment to takeRows().
    takeRows(_products, products, editable == _editable, sameLowStockRow, [&] { _editable = editable; });
}

int LowStockTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_products.size());
}

QVariant LowStockTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _products.size()) {
        return {};
    }
    const Product& product = _products.at(index.row());
    // A quantity of 0 gives "Out". A quantity of 3 gives "Low" whatever the alert level, which is
    // shown but not compared.
    const bool out = product.quantity == 0;
    switch (index.column()) {
    case CheckColumn:
        return checkCell(role);
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            return product.name;
        case ListCell::KindRole:
            return ListCell::Thumbnail;
        case ListCell::PathRole:
            return product.imagePath.value_or(QString());
        default:
            return {};
        }
    case CategoryColumn:
        return role == Qt::DisplayRole ? QVariant(product.category) : QVariant();
    case SkuColumn:
        return role == Qt::DisplayRole ? QVariant(product.sku) : QVariant();
    case QuantityColumn:
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(product.quantity);
        case ListCell::BoldRole:
            return true;
        case ListCell::ColourRole:
            return out ? AppTheme::danger() : AppTheme::warning();
        default:
            return {};
        }
    case AlertColumn:
        return role == Qt::DisplayRole ? QVariant(QString::number(product.quantityAlert)) : QVariant();
    case StatusColumn:
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case Qt::DisplayRole:
            return Lang::translate(out ? QStringLiteral("Out") : QStringLiteral("Low"));
        case ListCell::ColourRole:
            return out ? AppTheme::danger() : AppTheme::warning();
        default:
            return {};
        }
    case ActionColumn:
        // Without the right to edit, the list of actions is empty.
        return actionsCell(role, _editable ? QStringList{QStringLiteral("edit")} : QStringList());
    default:
        return {};
    }
}
