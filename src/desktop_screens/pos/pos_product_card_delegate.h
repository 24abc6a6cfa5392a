#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one product of the till's grid as a card: the picture across the top (cropped to fill, a
// picture icon when there is none or it cannot be read), the name in bold on at most two lines, the
// price in red, and a round badge at the bottom right: a check when the product is marked (green),
// else a plus (cyan in stock, grey at a stock of 0 or less). A marked card has a thicker green border.
// Pictures come from local files only, read when their card is painted and kept small.
class PosProductCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The picture area's height in design units.
    static constexpr double pictureHeight = 80;

    explicit PosProductCardDelegate(QObject* parent = nullptr);

    // Every card fills a cell of this size (the grid sets it when its width changes).
    void setCellSize(const QSize& size) { _cell = size; }
    // The least height a card needs for its picture, two lines of name and the price.
    static int minimumCardHeight(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap _icon(const QString& name, const QColor& colour, int size) const;

    QSize _cell{150, 167};
    mutable QHash<QString, QPixmap> _icons;
};
