#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints the products table's rows: an empty check mark, the texts, the thumbnail before the name
// (a picture icon when there is none), the sync badge ("Synced" on green, "Pending" on orange) and
// the action icons (restock always, edit and delete when allowed, a dash when neither is), and turns
// a click on an icon into actionRequested.
class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { restock, edit, remove };
    Q_ENUM(Action)

    static constexpr double rowHeight = 56;

    explicit ProductRowDelegate(QObject* parent = nullptr);

    void setPermissions(bool canEdit, bool canDelete);
    bool canEdit() const { return _canEdit; }
    bool canDelete() const { return _canDelete; }
    // The icons of the action cells, left to right.
    QList<Action> actions() const;
    // Whether the dash follows the restock icon (neither edit nor delete is offered).
    bool showsDash() const { return !_canEdit && !_canDelete; }
    // Where the action's icon stands in an action cell; empty when the icon is not shown.
    QRect actionRect(const QRect& cell, Action action) const;
    int actionColumnWidth() const;
    int checkColumnWidth() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionRequested(int row, ProductRowDelegate::Action action);

private:
    void paintBadge(QPainter* painter, const QRect& cell, bool synced) const;
    void paintName(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QPixmap icon(const QString& name, const QColor& colour, int size) const;
    std::optional<Action> actionAt(const QRect& cell, const QPoint& position) const;

    bool _canEdit = false;
    bool _canDelete = false;
    mutable QHash<QString, QPixmap> _icons;
};
