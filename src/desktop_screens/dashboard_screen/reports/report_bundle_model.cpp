/*
 * Feeds a bundle to the table row by row: data fetches a whole row's texts through rowTexts, which
 * keeps the last row so that its other cells reuse it.
 */
#include "desktop_screens/dashboard_screen/reports/report_bundle_model.h"

void ReportBundleModel::setBundle(const ReportBundle& bundle) {
    beginResetModel();
    _bundle = bundle;
    // The cache must go with the old bundle, or row 0 of the new one could show the old texts. No
    // valid row equals -1, so the next request fetches.
    _cachedRow = -1;
    _cachedTexts.clear();
    endResetModel();
}

int ReportBundleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_bundle.rowCount());
}

int ReportBundleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_bundle.headers().size());
}

const QStringList& ReportBundleModel::rowTexts(int row) const {
    if (row != _cachedRow) {
        _cachedTexts = _bundle.row(row);
        _cachedRow = row;
    }
    return _cachedTexts;
}

QVariant ReportBundleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) {
        return {};
    }
    return rowTexts(index.row()).value(index.column());
}

QVariant ReportBundleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return _bundle.headers().value(section);
}
