#pragma once

#include <QStyledItemDelegate>

// Paints the cells of a permission table: the module's name, or a check box in the middle of its cell
// (faded when the right cannot be changed), with a thin line under every line but the last. A click
// anywhere in a check box's cell, or the space bar on it, ticks or unticks it.
class PermissionCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
