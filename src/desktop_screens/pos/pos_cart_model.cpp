#include "desktop_screens/pos/pos_cart_model.h"

#include "core/localization/app_language.h"
#include "providers/pos_provider.h"

PosCartModel::PosCartModel(PosProvider& pos, QObject* parent)
    : QAbstractTableModel(parent)
    , _pos(pos) {
    // A cart holds a few lines: it is shown again as a whole after each change.
    connect(&_pos, &PosProvider::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int PosCartModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _pos.itemCount();
}

int PosCartModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant PosCartModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _pos.itemCount()) {
        return {};
    }
    const CartItem& item = _pos.cartItems().at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != itemColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    switch (index.column()) {
    case itemColumn:
        return item.product.name;
    case quantityColumn:
        return QVariant::fromValue<qlonglong>(item.quantity);
    case priceColumn:
        return PosProvider::unitPrice(item).toString();
    case totalColumn:
        return PosProvider::lineTotal(item).toString();
    default:
        return {};
    }
}

QVariant PosCartModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const titles[] = {"Item", "Qty", "Price", "Total"};
    return section >= 0 && section < columnCount_ ? Lang::translate(QString::fromLatin1(titles[section])) : QVariant();
}

Qt::ItemFlags PosCartModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == quantityColumn) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool PosCartModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != quantityColumn) {
        return false;
    }
    bool ok = false;
    const qint64 quantity = value.toLongLong(&ok);
    if (!ok) {
        return false;
    }
    _pos.updateQuantity(index.row(), quantity);
    return true;
}
