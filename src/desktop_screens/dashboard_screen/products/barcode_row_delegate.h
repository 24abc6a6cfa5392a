#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints the label table's rows: the texts, the sync badge ("Synced" on green, "Pending" on orange)
// and the action icons (preview, download, print, and delete when the user may delete), and turns a
// click on an icon into actionRequested.
class BarcodeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { preview, download, print, remove };
    Q_ENUM(Action)

    explicit BarcodeRowDelegate(QObject* parent = nullptr);

    void setCanDelete(bool canDelete) { _canDelete = canDelete; }
    bool canDelete() const { return _canDelete; }
    // The icons of the action cells, left to right.
    QList<Action> actions() const;
    // Where the action's icon stands in an action cell; empty when the icon is not shown.
    QRect actionRect(const QRect& cell, Action action) const;
    // The width of the action column: its icons and their padding.
    int actionColumnWidth() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionRequested(int row, BarcodeRowDelegate::Action action);

private:
    void paintBadge(QPainter* painter, const QRect& cell, bool synced) const;
    QPixmap icon(const QString& name, const QColor& colour, int size) const;
    std::optional<Action> actionAt(const QRect& cell, const QPoint& position) const;

    bool _canDelete = false;
    mutable QHash<QString, QPixmap> _icons;
};
