#pragma once

#include "core/widgets/list_cell.h"
#include "core/widgets/list_cell_delegate.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>
#include <QTest>

// The action icons of a list painted by ListCellDelegate, as a user sees and clicks them.
namespace ListActions {

// The icons a row's action cell shows, in order.
inline QStringList of(const QTableView* table, int row, int column) {
    return table->model()->index(row, column).data(ListCell::ActionsRole).toStringList();
}

// Clicks the named icon of a row's action cell; false when the row does not show it.
inline bool click(QTableView* table, int row, int column, const QString& action) {
    const QModelIndex cell = table->model()->index(row, column);
    const QStringList icons = cell.data(ListCell::ActionsRole).toStringList();
    const qsizetype at = icons.indexOf(action);
    if (at < 0) {
        return false;
    }
    const QRect icon = ListCellDelegate::actionRects(table->visualRect(cell), static_cast<int>(icons.size())).at(at);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
    return true;
}

} // namespace ListActions
