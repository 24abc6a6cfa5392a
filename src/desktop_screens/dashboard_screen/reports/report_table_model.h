#pragma once

#include "desktop_screens/dashboard_screen/reports/report_screen.h"

#include <QAbstractTableModel>

// The rows a report shows, as the table's cells: plain texts, bold or coloured as the report says,
// made when a row is painted. The headers carry the sort state of their column.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The header's sort state: SortNone, SortUp or SortDown.
    static constexpr int SortRole = Qt::UserRole + 300;
    enum Sort { SortNone, SortUp, SortDown };

    ReportTableModel(QList<ReportColumn> columns, QObject* parent = nullptr);

    // Shows the rows; a change of rows resets the table.
    void setRows(ReportScreenRows rows);
    // The column sorted, and its direction (none when no column has the key).
    void setSort(const QString& key, bool ascending);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const ReportColumn& column(int section) const { return _columns.at(section); }

private:
    const QList<ReportCell>& cellsOf(int row) const;

    QList<ReportColumn> _columns;
    ReportScreenRows _rows;
    QString _sortKey;
    bool _ascending = true;
    // The cells of the row painted last: a row's cells are asked for one column after another.
    mutable int _cachedRow = -1;
    mutable QList<ReportCell> _cachedCells;
};
