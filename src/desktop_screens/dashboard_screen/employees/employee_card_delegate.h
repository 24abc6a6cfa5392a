#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

struct Employee;

// Paints one employee card of the grid: the menu button and the sync badge at the top, the round
// avatar (the photo, or a person icon amber for "Female" and cyan otherwise), the code chip, the
// name, the designation chip and, under a line, the joining date and the department. Photos are
// decoded once per size and kept. A click on the menu button asks for the card's menu.
class EmployeeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The card inside its grid cell, and the menu button inside the card.
    static QRect cardRect(const QRect& cell);
    static QRect menuButtonRect(const QRect& cell);

    // "yyyy-MM-dd" of the joining date, or "N/A".
    static QString joinedText(const Employee& employee);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // How many photos were decoded so far.
    int decodedPhotos() const { return _decoded; }

signals:
    void menuRequested(int row, const QPoint& globalPosition);

private:
    // The photo cut to a circle of that diameter; a null pixmap when it cannot be shown.
    QPixmap avatar(const QString& path, int diameter) const;

    mutable QHash<QString, QPixmap> _avatars;
    mutable int _decoded = 0;
};
