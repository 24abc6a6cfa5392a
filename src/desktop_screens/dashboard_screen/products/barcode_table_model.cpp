/*
 * Presents the provider's label rows as a table without keeping a copy of them. The provider's
 * list announces each change before and after it happens, and the model turns these pairs into
 * Qt's begin and end calls, so that views stay in step with the rows. data() answers from the
 * current row, handing the sync and action cells to ListTableModel's helpers. Whether delete is
 * offered is the model's own state, and it affects the action column alone.
 */
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_model.h"
#include "providers/barcode_provider.h"

// These strings serve both as action names and as icon names.
const QString BarcodeTableModel::previewAction = QStringLiteral("eye");
const QString BarcodeTableModel::downloadAction = QStringLiteral("download");
const QString BarcodeTableModel::printAction = QStringLiteral("printer");
const QString BarcodeTableModel::deleteAction = QStringLiteral("trash");

BarcodeTableModel::BarcodeTableModel(BarcodeProvider* barcodes, QObject* parent)
    : QAbstractTableModel(parent)
    , _barcodes(barcodes) {
    if (_barcodes) {
        SyncedListBase* rows = &_barcodes->syncedRows();
        // The reset has to begin before the rows are replaced and end after it; the patch signals
        // below form the same kind of pair.
        connect(rows, &SyncedListBase::rowsAboutToBeReplaced, this, &BarcodeTableModel::beginResetModel);
        connect(rows, &SyncedListBase::rowsReplaced, this, &BarcodeTableModel::endResetModel);
        connect(rows, &SyncedListBase::rowAboutToBePatched, this,
                [this](SyncedListBase::Patch patch, int row) { beginPatch(static_cast<int>(patch), row); });
        connect(rows, &SyncedListBase::rowPatched, this,
                [this](SyncedListBase::Patch patch, int row) { endPatch(static_cast<int>(patch), row); });
    }
}

// Returns a reference, so the empty list for a missing or deleted provider is static and outlives
// the call.
const QList<GeneratedBarcode>& BarcodeTableModel::rows() const {
    static const QList<GeneratedBarcode> none;
    return _barcodes ? _barcodes->barcodes() : none;
}

const GeneratedBarcode& BarcodeTableModel::barcodeAt(int row) const {
    return rows().at(row);
}

// Opens the change for a single row, hence the same first and last position. A replaced row moves
// nothing and needs no opening step; endPatch reports it afterwards.
void BarcodeTableModel::beginPatch(int patch, int row) {
    switch (static_cast<SyncedListBase::Patch>(patch)) {
    case SyncedListBase::Patch::inserted:
        beginInsertRows(QModelIndex(), row, row);
        break;
    case SyncedListBase::Patch::removed:
        beginRemoveRows(QModelIndex(), row, row);
        break;
    case SyncedListBase::Patch::replaced:
        break;
    }
}

void BarcodeTableModel::endPatch(int patch, int row) {
    switch (static_cast<SyncedListBase::Patch>(patch)) {
    case SyncedListBase::Patch::inserted:
        endInsertRows();
        break;
    case SyncedListBase::Patch::removed:
        endRemoveRows();
        break;
    case SyncedListBase::Patch::replaced:
        // The whole row is reported, from column 0 to the last one, as a replaced row may differ
        // in any cell.
        emit dataChanged(index(row, 0), index(row, columnCount_ - 1));
        break;
    }
}

void BarcodeTableModel::setCanDelete(bool canDelete) {
    if (canDelete == _canDelete) {
        return;
    }
    _canDelete = canDelete;
    // With no rows the last index would be row -1, so nothing is emitted.
    if (!rows().isEmpty()) {
        emit dataChanged(index(0, actionColumn), index(static_cast<int>(rows().size()) - 1, actionColumn));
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
    return parent.isValid() ? 0 : static_cast<int>(rows().size());
}

int BarcodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BarcodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows().size()) {
        return {};
    }
    const GeneratedBarcode& row = rows().at(index.row());
    // Answered before the columns are told apart, so the role works in each of them.
    if (role == syncedRole) {
        return row.isSynced == 1;
    }
    if (index.column() == syncColumn) {
        return ListTableModel::syncCell(row.isSynced == 1, role, true);
    }
    if (index.column() == actionColumn) {
        const QStringList shown = actions();
        if (role == ListCell::ActionTipsRole) {
            // Tips and colours must follow the order of actions(), with delete last and under the
            // same condition, since they are matched to the icons by position.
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
    // The tooltip repeats the cell's text.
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
    // The titles stand in the order of the Column enum; a new column needs a title here, because
    // the range check below goes by columnCount_.
    static const char* const titles[] = {"Product", "SKU", "Barcode", "Sync", "Action"};
    return section >= 0 && section < columnCount_ ? Lang::translate(QString::fromLatin1(titles[section]))
                                                  : QVariant();
}
