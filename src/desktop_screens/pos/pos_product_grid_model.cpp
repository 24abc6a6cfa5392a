/*
 * Presents the till's filtered products as a flat list without keeping a copy: the row count and
 * each value are read from the provider when asked for. The provider's signals are turned into
 * model signals that make the views ask again. The marked set is optional and affects only
 * markedRole.
 */
#include "desktop_screens/pos/pos_product_grid_model.h"

#include "core/values/money_text.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/pos/marked_products.h"
#include "providers/pos_provider.h"

#include <QColor>

PosProductGridModel::PosProductGridModel(PosProvider& pos, QObject* parent)
    : QAbstractListModel(parent)
    , _pos(pos) {
    connect(&_pos, &PosProvider::filteredReset, this, [this] {
        // A reset also clears the view's current index, so Enter on the grid chooses nothing until
        // a card is current again.
        beginResetModel();
        endResetModel();
    });
    connect(&_pos, &PosProvider::filteredRowChanged, this, [this](int row) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    });
}

void PosProductGridModel::setMarkedProducts(const MarkedProducts* marked) {
    // The set is not owned and data() reads it through this pointer, so it must outlive that use.
    _marked = marked;
    if (marked != nullptr) {
        // One click marks one card, a cleared cart every card: the shown cards are painted again.
        connect(marked, &MarkedProducts::changed, this, [this] {
            // Without rows there is no first or last index to announce.
            if (rowCount() > 0) {
                emit dataChanged(index(0), index(rowCount() - 1), {markedRole});
            }
        });
    }
}

int PosProductGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _pos.filteredCount();
}

QVariant PosProductGridModel::data(const QModelIndex& index, int role) const {
    // Guards against an index from before the filter shrank, whose row is now past the end.
    if (!index.isValid() || index.row() >= _pos.filteredCount()) {
        return {};
    }
    const Product& product = _pos.filteredAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.name;
    case priceTextRole:
        // As the cart charges it.
        return MoneyText::shown(product.salePrice);
    case imagePathRole:
        return product.imagePath.value_or(QString());
    case markedRole:
        // A product without an id is never shown as marked.
        return _marked != nullptr && product.id && _marked->contains(*product.id);
    case Qt::ToolTipRole:
        return product.name + QStringLiteral(" (") + product.sku + QLatin1Char(')');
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
