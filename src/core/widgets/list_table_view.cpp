/*
 * Sets up a read-only table whose column widths come from the viewport's width rather than from
 * the user. A change of columns, a resize and the design scale's callback all end in
 * spreadColumns(), which works out every width afresh from the stored columns, so no earlier width
 * carries over.
 */
#include "core/widgets/list_table_view.h"

#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"

#include <QHeaderView>

ListTableView::ListTableView(QWidget* parent)
    : QTableView(parent)
    , _delegate(new ListCellDelegate(this)) {
    setItemDelegate(_delegate);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed stops the user dragging the columns; setColumnWidth() still works on them.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(false);
    DesignScale::bind(this, [this](const DesignScale& scale) {
        verticalHeader()->setDefaultSectionSize(scale.h(56));
        horizontalHeader()->setFixedHeight(scale.h(44));
        // Fixed widths are in design units, so they follow the scale too; until setColumns() has
        // run this call returns at once.
        spreadColumns();
    });
}

void ListTableView::setColumns(const QList<Column>& columns) {
    _columns = columns;
    spreadColumns();
}

void ListTableView::resizeEvent(QResizeEvent* event) {
    // A scroll area passes its viewport's resize here, so a vertical scroll bar that comes or goes
    // also respreads the columns.
    QTableView::resizeEvent(event);
    spreadColumns();
}

void ListTableView::spreadColumns() {
    if (_columns.isEmpty()) {
        return;
    }
    const DesignScale& scale = DesignScale::instance();
    const qsizetype count = _columns.size();
    QList<int> widths(count, 0);
    // The weighted columns still sharing the room by weight; those whose share fell below their
    // minimum keep the minimum instead, and the others share what is left.
    QList<bool> sharing(count, false);
    int room = viewport()->width();
    double weights = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const Column& column = _columns.at(i);
        if (column.weight > 0) {
            sharing[i] = true;
            weights += column.weight;
        } else {
            widths[i] = std::max(scale.w(column.fixedWidth), column.minimumWidth);
            room -= widths.at(i);
        }
    }
    room = std::max(0, room);
    // Each column held at its minimum shrinks the room for the others, so passes repeat until none
    // falls short. With room 600, weights 1, 1, 4 and a minimum of 150 on the first, its share of
    // 100 becomes 150, and the others split 450 as 90 and 360. A pass that is not the last removes
    // a column, so the loop ends.
    for (bool settled = false; !settled && weights > 0;) {
        settled = true;
        for (qsizetype i = 0; i < count; ++i) {
            const Column& column = _columns.at(i);
            if (sharing.at(i) && room * column.weight / weights < column.minimumWidth) {
                sharing[i] = false;
                widths[i] = column.minimumWidth;
                weights -= column.weight;
                room = std::max(0, room - column.minimumWidth);
                settled = false;
            }
        }
    }
    qsizetype lastSharing = -1;
    int used = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (sharing.at(i)) {
            // Only the sharing columns' weights remain in the sum here. The cast rounds down: room
            // 100 over three equal weights gives 33 each, and the last then gets the spare pixel.
            widths[i] = static_cast<int>(room * _columns.at(i).weight / weights);
            lastSharing = i;
        }
        used += widths.at(i);
    }
    // The pixels lost to rounding go to the last column sharing the room.
    if (lastSharing >= 0) {
        widths[lastSharing] += std::max(0, viewport()->width() - used);
    }
    for (qsizetype i = 0; i < count; ++i) {
        setColumnWidth(static_cast<int>(i), widths.at(i));
    }
}
