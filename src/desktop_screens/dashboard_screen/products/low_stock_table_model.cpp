#include "desktop_screens/dashboard_screen/products/low_stock_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

namespace {
bool sameLowStockRow(const Product& a, const Product& b) {
    return a.name == b.name && a.category == b.category && a.sku == b.sku && a.quantity == b.quantity &&
           a.quantityAlert == b.quantityAlert && a.imagePath == b.imagePath;
}
} // namespace

LowStockTableModel::LowStockTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void LowStockTableModel::setProducts(const QList<Product>& products, bool editable) {
    bool sameRows = products.size() == _products.size() && editable == _editable;
    for (qsizetype i = 0; sameRows && i < products.size(); ++i) {
        sameRows = products.at(i).id == _products.at(i).id;
    }
    if (!sameRows) {
        beginResetModel();
        _products = products;
        _editable = editable;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (!sameLowStockRow(products.at(i), _products.at(i))) {
            _products[i] = products.at(i);
            emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
        }
    }
}

int LowStockTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_products.size());
}

int LowStockTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LowStockTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _products.size()) {
        return {};
    }
    const Product& product = _products.at(index.row());
    const bool out = product.quantity == 0;
    switch (index.column()) {
    case CheckColumn:
        return role == ListCell::KindRole ? QVariant(ListCell::Check) : QVariant();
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
        if (role == ListCell::KindRole) {
            return ListCell::Actions;
        }
        if (role == ListCell::ActionsRole) {
            return _editable ? QStringList{QStringLiteral("edit")} : QStringList();
        }
        return {};
    default:
        return {};
    }
}

QVariant LowStockTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
    static const char* const titles[] = {"",    "Product Name", "Category", "SKU",
                                         "Qty", "Alert",        "Status",   "Action"};
    if (section <= CheckColumn || section >= ColumnCount) {
        return QString();
    }
    return Lang::translate(QString::fromLatin1(titles[section]));
}
