#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"

#include "core/localization/app_language.h"
#include "providers/barcode_provider.h"

BarcodeTableModel::BarcodeTableModel(BarcodeProvider* barcodes, QObject* parent)
    : QAbstractTableModel(parent)
    , _barcodes(barcodes) {
    if (_barcodes) {
        _rows = _barcodes->barcodes();
        connect(_barcodes, &BarcodeProvider::barcodesReset, this, &BarcodeTableModel::reset);
        connect(_barcodes, &BarcodeProvider::barcodeRemoved, this, &BarcodeTableModel::removeRow);
    }
}

void BarcodeTableModel::reset() {
    beginResetModel();
    _rows = _barcodes ? _barcodes->barcodes() : QList<GeneratedBarcode>();
    endResetModel();
}

void BarcodeTableModel::removeRow(int row) {
    if (row < 0 || row >= _rows.size()) {
        reset();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    _rows.removeAt(row);
    endRemoveRows();
}

int BarcodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int BarcodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BarcodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const GeneratedBarcode& row = _rows.at(index.row());
    if (role == syncedRole) {
        return row.isSynced == 1;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case productColumn:
            return row.productName;
        case skuColumn:
            return row.sku;
        case barcodeColumn:
            return row.barcodeValue;
        default:
            return {};
        }
    }
    return {};
}

QVariant BarcodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (section == actionColumn ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const titles[] = {"Product", "SKU", "Barcode", "Sync", "Action"};
    return section >= 0 && section < columnCount_ ? Lang::translate(QString::fromLatin1(titles[section]))
                                                  : QVariant();
}
