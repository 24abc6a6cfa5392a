#pragma once

#include "core/widgets/list_cell_delegate.h"

// The cells of the dashboards' recent orders: a cell with a detail line (RecentOrdersModel::
// detailRole) shows its text above it, after its icon when it has one; every other cell is a list
// cell.
class RecentOrdersDelegate : public ListCellDelegate {
    Q_OBJECT
public:
    using ListCellDelegate::ListCellDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
