#include "desktop_screens/dashboard_screen/products/product_table_model.h"

#include "core/decimal_text.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "providers/product_provider.h"

#include <QIcon>

ProductTableModel::ProductTableModel(ProductProvider* products, QObject* parent)
    : QAbstractTableModel(parent)
    , _products(products) {
    if (!_products) {
        return;
    }
    connect(_products, &ProductProvider::filteredAboutToReset, this, [this] { beginResetModel(); });
    connect(_products, &ProductProvider::filteredReset, this, [this] { endResetModel(); });
    connect(_products, &ProductProvider::filteredRowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(_products, &ProductProvider::filteredRowInserted, this, [this](int) { endInsertRows(); });
    connect(_products, &ProductProvider::filteredRowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(_products, &ProductProvider::filteredRowRemoved, this, [this](int) { endRemoveRows(); });
    connect(_products, &ProductProvider::filteredRowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount_ - 1)); });
}

int ProductTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !_products ? 0 : _products->filteredCount();
}

int ProductTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

const Product& ProductTableModel::productAt(int row) const {
    return _products->filteredAt(row);
}

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !_products || index.row() >= _products->filteredCount()) {
        return {};
    }
    const Product& product = _products->filteredAt(index.row());
    if (role == syncedRole) {
        return product.isSynced == 1;
    }
    if (role == imagePathRole) {
        return product.imagePath.value_or(QString());
    }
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
            return QStringLiteral("Rs. ") + DecimalText::of(product.salePrice);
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
        static const QIcon box = AppIcons::icon(QStringLiteral("checkbox"), AppTheme::borderStrong());
        return box;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const titles[] = {"",           "SKU", "Product Name", "Category", "Brand",
                                         "Sale Price", "Qty", "Sync",         "Action"};
    if (section <= checkColumn || section >= columnCount_) {
        return QString();
    }
    return Lang::translate(QString::fromLatin1(titles[section]));
}
