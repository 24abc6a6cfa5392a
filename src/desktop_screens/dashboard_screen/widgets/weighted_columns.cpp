/*
 * Sizes a table's columns from its viewport width: fixed columns are subtracted first and the
 * weighted ones divide the remainder. It runs once at construction and again on each resize of the
 * viewport, which it watches through an event filter.
 */
#include "desktop_screens/dashboard_screen/widgets/weighted_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

WeightedColumns::WeightedColumns(QTableView* table, QList<std::pair<int, double>> weights, QList<Fixed> fixed)
    : QObject(table)
    , _table(table)
    , _weights(std::move(weights))
    , _fixed(std::move(fixed)) {
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->horizontalHeader()->setStretchLastSection(false);
    // The viewport is watched rather than the table because its width also changes when a vertical
    // scroll bar appears.
    _table->viewport()->installEventFilter(this);
    apply();
}

void WeightedColumns::apply() {
    QHeaderView* header = _table->horizontalHeader();
    int left = _table->viewport()->width();
    for (const Fixed& column : _fixed) {
        // The width is a function called on every pass, so it can change between resizes.
        const int width = column.second();
        header->resizeSection(column.first, width);
        left -= width;
    }
    double total = 0;
    for (const auto& column : _weights) {
        total += column.second;
    }
    // Without weights there is nothing to share out, and the division below would be by zero.
    if (total <= 0) {
        return;
    }
    left = qMax(left, 0);
    int given = 0;
    // With 400 left and three weights of 1, the columns get 133, 133 and 400 - 266 = 134.
    for (qsizetype i = 0; i < _weights.size(); ++i) {
        // The last weighted column takes what rounding left over, so the row fills the table.
        const int width = i + 1 == _weights.size() ? left - given
                                                    : static_cast<int>(left * _weights.at(i).second / total);
        header->resizeSection(_weights.at(i).first, qMax(width, 20));
        given += width;
    }
}

bool WeightedColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table->viewport() && event->type() == QEvent::Resize) {
        apply();
    }
    return QObject::eventFilter(watched, event);
}
