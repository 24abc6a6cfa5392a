/*
 * Shows purchase lines as a flat table and passes quantity edits outward instead of storing them.
 * An edit travels from setData through the quantityEdited signal to whoever owns the lines, and
 * comes back through setLine or setLines, which update the copy held here and notify the view. A
 * rejected edit therefore leaves the old number in place.
 */
#include "desktop_screens/dashboard_screen/purchase/purchase_lines_model.h"

#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "desktop_screens/dashboard_screen/widgets/list_table_delegate.h"

void PurchaseLinesModel::setLines(const QList<PurchaseItem>& lines) {
    beginResetModel();
    _lines = lines;
    endResetModel();
}

void PurchaseLinesModel::setLine(int row, const PurchaseItem& line) {
    // A row outside the list is ignored, so a late update for a removed line does no harm.
    if (row < 0 || row >= _lines.size()) {
        return;
    }
    _lines[row] = line;
    // The last column is columnTotal - 1, which is 5, so the range covers the whole row.
    emit dataChanged(index(row, 0), index(row, columnTotal - 1));
}

int PurchaseLinesModel::rowCount(const QModelIndex& parent) const {
    // Table cells have no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(_lines.size());
}

int PurchaseLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columnTotal;
}

Qt::ItemFlags PurchaseLinesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == quantity) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool PurchaseLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != quantity ||
        index.row() >= _lines.size()) {
        return false;
    }
    // True means the text was passed on, not that it was accepted; no dataChanged is sent here
    // because the line has not changed yet.
    emit quantityEdited(index.row(), value.toString());
    return true;
}

QVariant PurchaseLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _lines.size()) {
        return {};
    }
    if (role == ListTableDelegate::kindRole) {
        return int(index.column() == remove ? ListTableDelegate::Kind::actions : ListTableDelegate::Kind::text);
    }
    if (role == Qt::EditRole && index.column() == quantity) {
        return QString::number(_lines.at(index.row()).quantity);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const PurchaseItem& line = _lines.at(index.row());
    switch (index.column()) {
    case product:
        return line.productName;
    case quantity:
        return QString::number(line.quantity);
    case price:
        return line.purchasePrice.toString();
    case tax:
        return line.taxAmount.toString();
    case total:
        return line.totalCost.toString();
    default:
        return {};
    }
}

QVariant PurchaseLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The order must follow the Column enum, since the section number is the index; the empty last
    // label belongs to the remove column.
    static const char* const labels[] = {"Product", "Qty", "Purchase Price", "Tax", "Total", ""};
    if (section < 0 || section >= columnTotal) {
        return {};
    }
    const QString label = QString::fromLatin1(labels[section]);
    return label.isEmpty() ? QString() : Lang::translate(label);
}
