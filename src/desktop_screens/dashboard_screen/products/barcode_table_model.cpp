#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_model.h"
#include "providers/barcode_provider.h"

const QString BarcodeTableModel::previewAction = QStringLiteral("eye");
const QString BarcodeTableModel::downloadAction = QStringLiteral("download");
const QString BarcodeTableModel::printAction = QStringLiteral("printer");
const QString BarcodeTableModel::deleteAction = QStringLiteral("trash");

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

void BarcodeTableModel::setCanDelete(bool canDelete) {
    if (canDelete == _canDelete) {
        return;
    }
    _canDelete = canDelete;
    if (!_rows.isEmpty()) {
        emit dataChanged(index(0, actionColumn), index(static_cast<int>(_rows.size()) - 1, actionColumn));
    }
}

QStringList BarcodeTableModel::actions() const {
    QStringList shown{previewAction, downloadAction, printAction};
    if (_canDelete) {
        shown.append(deleteAction);
    }
    return shown;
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
    if (index.column() == syncColumn) {
        return ListTableModel::syncCell(row.isSynced == 1, role, true);
    }
    if (index.column() == actionColumn) {
        const QStringList shown = actions();
        if (role == ListCell::ActionTipsRole) {
            QStringList tips{Lang::translate(QStringLiteral("Preview")), Lang::translate(QStringLiteral("Download PDF")),
                             Lang::translate(QStringLiteral("Print"))};
            if (_canDelete) {
                tips.append(Lang::translate(QStringLiteral("Delete")));
            }
            return tips;
        }
        if (role == ListCell::ActionColoursRole) {
            QVariantList colours{AppTheme::primary(), AppTheme::info(), AppTheme::textMuted()};
            if (_canDelete) {
                colours.append(AppTheme::danger());
            }
            return colours;
        }
        return ListTableModel::actionsCell(role, shown);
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
