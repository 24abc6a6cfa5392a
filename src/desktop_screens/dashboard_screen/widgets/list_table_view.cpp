/*
 * Sets up a read-only table and computes its column widths from the viewport's width.
 * setColumnWidths stores the rules and applies them at once, and each resize applies them again.
 */
#include "desktop_screens/dashboard_screen/widgets/list_table_view.h"

#include <QHeaderView>

ListTableView::ListTableView(QWidget* parent)
    : QTableView(parent) {
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setMouseTracking(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setHighlightSections(false);
    // Keeps the user from dragging columns, while resizeSection still works from code.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
}

void ListTableView::setColumnWidths(QList<std::pair<int, double>> weights, QList<Fixed> fixed) {
    _weights = std::move(weights);
    _fixed = std::move(fixed);
    applyWidths();
}

void ListTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyWidths();
}

void ListTableView::applyWidths() {
    QHeaderView* header = horizontalHeader();
    int left = viewport()->width();
    for (const Fixed& column : _fixed) {
        // The width is a function called on every pass, so a value that changes, such as a scaled
        // one, is picked up at the next resize.
        const int width = column.second();
        header->resizeSection(column.first, width);
        left -= width;
    }
    double total = 0;
    for (const auto& column : _weights) {
        total += column.second;
    }
    // Without weights there is nothing to share, and the division below would be by zero.
    if (total <= 0) {
        return;
    }
    left = qMax(left, 0);
    int given = 0;
    for (qsizetype i = 0; i < _weights.size(); ++i) {
        // The last weighted column takes what rounding left over, so the row fills the table.
        const int width = i + 1 == _weights.size() ? left - given
                                                    : static_cast<int>(left * _weights.at(i).second / total);
        // With 100 pixels left and three equal weights the columns get 33, 33 and 34. A column is
        // never set below 20, even when the fixed ones use up the width.
        header->resizeSection(_weights.at(i).first, qMax(width, 20));
        given += width;
    }
}
