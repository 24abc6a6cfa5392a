/*
 * Answers a table view's questions about a report's rows, making the texts of a row only when one
 * of its cells is asked for. setRows swaps the whole set and resets the view, while setSort
 * changes only what the headers report and moves no row. data goes through cellsOf, which keeps
 * the cells of one row, so reading a row across its columns makes them once.
 */
#include "desktop_screens/dashboard_screen/reports/report_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

ReportTableModel::ReportTableModel(QList<ReportColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , _columns(std::move(columns)) {}

void ReportTableModel::setRows(ReportScreenRows rows) {
    // Contents are not compared: rows with the same identity and count are taken as the same set,
    // and the view keeps its selection. Changed rows must therefore come with another identity or
    // count to be shown.
    if (rows.identity == _rows.identity && rows.count == _rows.count) {
        return;
    }
    beginResetModel();
    _rows = std::move(rows);
    // The cache knows its row by number alone. Left in place, row 3 of the old set would be given
    // out as row 3 of the new one.
    _cachedRow = -1;
    _cachedCells.clear();
    endResetModel();
}

void ReportTableModel::setSort(const QString& key, bool ascending) {
    if (key == _sortKey && ascending == _ascending) {
        return;
    }
    _sortKey = key;
    _ascending = ascending;
    // The whole header is announced, since the column that loses the sort mark changes as well as
    // the one that gains it.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.count);
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_columns.size());
}

// The reference is to the cache itself and holds only until another row is asked for or the rows
// are replaced.
const QList<ReportCell>& ReportTableModel::cellsOf(int row) const {
    if (row != _cachedRow) {
        _cachedCells = _rows.cells(row);
        _cachedRow = row;
    }
    return _cachedCells;
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.count || index.column() >= _columns.size()) {
        return {};
    }
    if (role == ListCell::KindRole) {
        return ListCell::Text;
    }
    if (role != Qt::DisplayRole && role != ListCell::BoldRole && role != ListCell::ColourRole &&
        role != Qt::ToolTipRole) {
        return {};
    }
    const QList<ReportCell>& cells = cellsOf(index.row());
    // A row may bring fewer cells than there are columns; the missing ones stay blank.
    if (index.column() >= cells.size()) {
        return {};
    }
    const ReportCell& cell = cells.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell.text;
    case ListCell::BoldRole:
        return cell.bold;
    default:
        return cell.colour.isValid() ? cell.colour : QColor(0x45, 0x5A, 0x64);
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= _columns.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Lang::translate(QString::fromUtf8(_columns.at(section).label));
    }
    if (role == SortRole) {
        // An empty sort key means that no column is sorted, even where a column's own key is empty
        // too.
        if (_columns.at(section).key != _sortKey || _sortKey.isEmpty()) {
            return SortNone;
        }
        return _ascending ? SortUp : SortDown;
    }
    return {};
}
