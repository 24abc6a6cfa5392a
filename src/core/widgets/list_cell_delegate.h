#pragma once

#include <QStyledItemDelegate>

// Paints every cell of the program's lists from the roles of ListCell: texts, badges, thumbnails,
// check boxes and the row's action icons, with no widget per row. A click on an action icon is
// reported with the row and the action's name.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where each action icon of a cell is drawn, in order.
    static QList<QRect> actionRects(const QRect& cell, int count);
    // The width the cell needs for that many actions.
    static int actionsWidth(int count);

signals:
    void actionTriggered(int row, const QString& action);
};
