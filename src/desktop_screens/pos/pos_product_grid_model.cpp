#include "desktop_screens/pos/pos_product_grid_model.h"

#include "core/localization/app_language.h"
#include "core/money.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/thumbnail_cache.h"
#include "providers/pos_provider.h"

#include <QColor>

PosProductGridModel::PosProductGridModel(PosProvider& pos, QObject* parent)
    : QAbstractListModel(parent)
    , _pos(pos) {
    connect(&_pos, &PosProvider::filteredReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&_pos, &PosProvider::filteredRowChanged, this, [this](int row) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    });
}

int PosProductGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _pos.filteredCount();
}

QVariant PosProductGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _pos.filteredCount()) {
        return {};
    }
    const Product& product = _pos.filteredAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.name + QLatin1Char('\n') + QStringLiteral("Rs ") + Money::fromDouble(product.salePrice).toString() +
               QLatin1Char('\n') + Lang::translate(QStringLiteral("Stock")) + QStringLiteral(": ") +
               QString::number(product.quantity);
    case Qt::ToolTipRole:
        return product.name + QStringLiteral(" (") + product.sku + QLatin1Char(')');
    case Qt::DecorationRole: {
        if (!product.imagePath || product.imagePath->isEmpty()) {
            return {};
        }
        const QPixmap picture = ThumbnailCache::thumbnail(*product.imagePath, 64);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::ForegroundRole:
        return product.quantity < 1 ? QVariant(AppTheme::danger()) : QVariant();
    case productIdRole:
        return product.id ? QVariant::fromValue<qlonglong>(*product.id) : QVariant();
    case stockRole:
        return QVariant::fromValue<qlonglong>(product.quantity);
    default:
        return {};
    }
}
