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
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(false);
    DesignScale::bind(this, [this](const DesignScale& scale) {
        verticalHeader()->setDefaultSectionSize(scale.h(56));
        horizontalHeader()->setFixedHeight(scale.h(44));
        spreadColumns();
    });
}

void ListTableView::setColumns(const QList<Column>& columns) {
    _columns = columns;
    spreadColumns();
}

void ListTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    spreadColumns();
}

void ListTableView::spreadColumns() {
    if (_columns.isEmpty()) {
        return;
    }
    const DesignScale& scale = DesignScale::instance();
    int fixed = 0;
    double weights = 0;
    for (const Column& column : std::as_const(_columns)) {
        fixed += column.weight > 0 ? 0 : scale.w(column.fixedWidth);
        weights += column.weight;
    }
    const int available = std::max(0, viewport()->width() - fixed);
    int used = 0;
    for (int i = 0; i < _columns.size(); ++i) {
        const Column& column = _columns.at(i);
        int width = column.weight > 0 ? static_cast<int>(available * column.weight / weights)
                                      : scale.w(column.fixedWidth);
        if (i == _columns.size() - 1 && column.weight > 0) {
            width = std::max(0, viewport()->width() - used);
        }
        setColumnWidth(i, width);
        used += width;
    }
}
