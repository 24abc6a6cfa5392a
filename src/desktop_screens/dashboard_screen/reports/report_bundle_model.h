#pragma once

#include "providers/reports/report_bundle.h"

#include <QAbstractTableModel>

// A generated report as the builder's table shows it: one column per header of the bundle and one
// row per bundle row, in bundle order, each cell the row's text at the column's place (empty when
// the row is shorter). Rows are made when shown.
class ReportBundleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setBundle(const ReportBundle& bundle);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList& rowTexts(int row) const;

    ReportBundle _bundle;
    // The last row made: a row is asked for once per cell.
    mutable int _cachedRow = -1;
    mutable QStringList _cachedTexts;
};
