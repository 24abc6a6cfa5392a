#pragma once

#include <QStyledItemDelegate>

// Draws the cells of the mobile load screen's two tables by the kind the model gives each cell: the
// name with its icon in bold, emphasised amounts, the sync badge, the edit and delete controls, and
// the row of package chips under an unfolded SIM. Clicks on the controls become signals.
class FinanceTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 100, // a Kind
        IconRole,                      // the name cell's icon
        SyncedRole,                    // the row's isSynced flag
        ChipsRole,                     // the package chips' texts (a QStringList)
        RowIdRole,                     // the row's local id
    };
    enum class Kind { plain, name, salePrice, balance, sync, actions, chips };
    enum class Action { edit, remove };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the edit and the delete control of an action cell are drawn.
    static QRect actionRect(const QRect& cell, Action action);

    static QColor syncedColour() { return QColor(0x4C, 0xAF, 0x50); }
    static QColor pendingColour() { return QColor(0xFF, 0x98, 0x00); }

signals:
    void actionClicked(const QModelIndex& index, FinanceTableDelegate::Action action);
};
