/*
 * Sets up the cart's table so that it shows all its rows without scrolling and leaves clicks on
 * the lines to its delegate. Rows being added, removed or reset lead to _fitRows, which fixes the
 * height; a resize leads to _fitColumns, which shares out the width; a change of the design scale
 * runs both.
 */
#include "desktop_screens/pos/pos_order_list_panel_components/cart_table_view.h"

#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"

#include <QHeaderView>

CartTableView::CartTableView(PosCartModel* model, QWidget* parent)
    : QTableView(parent)
    , _delegate(new CartLineDelegate(this)) {
    setObjectName(QStringLiteral("cartView"));
    setModel(model);
    setItemDelegate(_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view starts no editing by itself; the delegate calls edit() when one of its amount
    // fields is clicked.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { _fitRows(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { _fitRows(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { _fitRows(); });
    DesignScale::bind(this, [this](const DesignScale&) {
        _fitColumns();
        _fitRows();
    });
}

QSize CartTableView::sizeHint() const {
    // Qt may ask for a size while no model is set, which counts as no rows.
    const int rows = model() != nullptr ? model()->rowCount() : 0;
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    return QSize(QTableView::sizeHint().width(),
                 header + rows * CartLineDelegate::rowHeight() + 2 * frameWidth());
}

QSize CartTableView::minimumSizeHint() const {
    // The zero width lets a layout make the table as narrow as it likes, while the height still
    // covers all rows.
    return QSize(0, sizeHint().height());
}

void CartTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    _fitColumns();
}

void CartTableView::_fitRows() {
    // The section size and the fixed height both come from rowHeight(), so they have to be renewed
    // together or rows would be cut off.
    verticalHeader()->setDefaultSectionSize(CartLineDelegate::rowHeight());
    setFixedHeight(sizeHint().height());
}

void CartTableView::_fitColumns() {
    const int width = viewport()->width();
    const int item = width * 4 / 9;
    const int quantity = width * 3 / 9;
    horizontalHeader()->resizeSection(PosCartModel::itemColumn, item);
    horizontalHeader()->resizeSection(PosCartModel::quantityColumn, quantity);
    // The last column takes the remainder, so rounding leaves no gap. A width of 400 gives 177,
    // 133 and 400 - 310 = 90.
    horizontalHeader()->resizeSection(PosCartModel::costColumn, width - item - quantity);
}
