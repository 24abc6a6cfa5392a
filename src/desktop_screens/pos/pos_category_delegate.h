#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one entry of the till's category column: its icon above its name (at most two lines, cut
// with an ellipsis). The selected entry is a white card with a cyan border, a soft shadow and a cyan
// bold name; the others are plain and grey.
class PosCategoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PosCategoryDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _icon(const QString& name, const QColor& colour, int size) const;

    mutable QHash<QString, QPixmap> _icons;
};
