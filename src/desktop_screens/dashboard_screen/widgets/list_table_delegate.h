#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

// Paints the cells of a management list's rows and turns clicks on a row's action icons into
// actionTriggered. The model says how a cell is drawn through kindRole: plain text (with the model's
// font and colour), an empty check-box mark, a badge (a word in its colour, with an icon when
// badgeIconRole names one), the row's action icons, or an avatar (the DecorationRole picture, round,
// or a placeholder icon) before the text. One delegate serves a whole table.
class ListTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole + 100, badgeColourRole, badgeStyleRole, badgeIconRole };
    enum class Kind { text, checkMark, badge, actions, avatar };
    // outlined: a thin border in the colour; tinted: the colour at 10 % as fill; solid: the colour as
    // fill with white text.
    enum class BadgeStyle { outlined, tinted, solid };

    struct Action {
        QString name;    // what actionTriggered reports
        QString icon;    // an AppIcons name
        QColor colour;   // of the icon and its box's border
        QString tooltip; // shown translated
    };

    explicit ListTableDelegate(QObject* parent = nullptr);

    // The icons of the action cells, in order, and the text that follows them ("—"), if any.
    void setActions(QList<Action> actions, QString trailingText = QString());
    const QList<Action>& actions() const { return _actions; }
    const QString& trailingText() const { return _trailingText; }
    // The placeholder icon of avatars without a picture.
    void setAvatarPlaceholder(const QString& icon) { _avatarPlaceholder = icon; }

    // Where the named action's icon lies in a cell of this rectangle; empty when there is no such action.
    QRect actionRect(const QRect& cell, const QString& name) const;
    // The width an action cell needs.
    int actionsWidth() const;
    // The same in design units (before DesignScale), for a table's fixed column.
    int actionsDesignWidth() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionTriggered(int row, const QString& name);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QList<QRect> actionRects(const QRect& cell) const;
    void paintBadge(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void paintActions(QPainter* painter, const QRect& cell) const;
    void paintAvatar(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QList<Action> _actions;
    QString _trailingText;
    QString _avatarPlaceholder = QStringLiteral("store");
};
