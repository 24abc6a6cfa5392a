/*
 * Draws a category as a tile with an icon over a centred name, and tells the view how tall such a
 * tile is. sizeHint and paint build on the same margins, icon size and font helper, so a change to
 * one layout value has to suit both. The selected state comes from the model's selectedRole, not
 * from the view's own selection, while hovering comes from the view.
 */
#include "desktop_screens/pos/pos_category_delegate.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/elided_lines.h"
#include "desktop_screens/pos/pos_category_model.h"

#include <QPainter>

namespace {

constexpr double tileMarginX = 8;
constexpr double tileMarginY = 4;
constexpr double tilePadding = 10;
constexpr double tileIcon = 26;
constexpr double tileIconGap = 6;

QFont tileFont(const QFont& base, bool bold) {
    QFont font = base;
    font.setPixelSize(DesignScale::instance().font(12));
    font.setBold(bold);
    return font;
}

} // namespace

PosCategoryDelegate::PosCategoryDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Measures with the bold font and reserves two text lines whatever the name, so a tile keeps its
// height when it is selected or its name is short. At a scale of 1 that is 2*4 + 2*10 + 26 + 6 =
// 60 pixels plus two line heights.
QSize PosCategoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const DesignScale& scale = DesignScale::instance();
    const int line = QFontMetrics(tileFont(option.font, true)).height();
    return {option.rect.width(), 2 * scale.h(tileMarginY) + 2 * scale.h(tilePadding) + scale.r(tileIcon) +
                                     scale.h(tileIconGap) + 2 * line};
}

// Renders a pixmap once per name, colour and size, since paint runs on each repaint. The size is
// part of the key, so a changed design scale gets new pixmaps instead of stretched old ones. The
// cache is mutable because paint is const.
QPixmap PosCategoryDelegate::_icon(const QString& name, const QColor& colour, int size) const {
    const QString key = name + QLatin1Char(':') + colour.name() + QLatin1Char(':') + QString::number(size);
    auto found = _icons.constFind(key);
    if (found == _icons.cend()) {
        found = _icons.insert(key, AppIcons::pixmap(name, colour, size));
    }
    return *found;
}

void PosCategoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    const bool selected = index.data(PosCategoryModel::selectedRole).toBool();
    const QRectF tile = QRectF(option.rect)
                            .adjusted(scale.w(tileMarginX), scale.h(tileMarginY), -scale.w(tileMarginX),
                                      -scale.h(tileMarginY));
    const qreal radius = scale.r(12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        // A soft shadow: widening outlines, fainter outwards and a little lower.
        painter->setBrush(Qt::NoBrush);
        // The steps have an alpha of 20, 12 and 4. Each outline grows by its step on all sides and
        // then moves down by 1, so step 2 reaches 1 pixel above the tile and 3 below it.
        for (int step = 1; step <= 3; ++step) {
            painter->setPen(QPen(QColor(8, 145, 178, 28 - 8 * step), 1));
            painter->drawRoundedRect(tile.adjusted(-step, -step + 1, step, step + 1), radius + step,
                                     radius + step);
        }
        painter->setBrush(AppTheme::surface());
        painter->setPen(QPen(AppTheme::primary(), 1.5));
        // Half of the 1.5 wide pen falls outside the outline, so the inset of 0.75 keeps the
        // border within the tile.
        painter->drawRoundedRect(tile.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::primaryLight());
        painter->drawRoundedRect(tile, radius, radius);
    }

    const QColor colour = selected ? AppTheme::primary() : AppTheme::textMuted();
    const int icon = scale.r(tileIcon);
    const int top = static_cast<int>(tile.top()) + scale.h(tilePadding);
    painter->drawPixmap(QRect(static_cast<int>(tile.center().x()) - icon / 2, top, icon, icon),
                        _icon(index.data(PosCategoryModel::iconNameRole).toString(), colour, icon));
    const QFont font = tileFont(option.font, selected);
    // The name is cut to the same width and font it is drawn with; a selected name is bold and may
    // therefore be cut earlier than the same name unselected.
    const int inner = static_cast<int>(tile.width()) - 2 * scale.w(4);
    const QRect text(static_cast<int>(tile.left()) + scale.w(4), top + icon + scale.h(tileIconGap), inner,
                     2 * QFontMetrics(font).height());
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                      ElidedLines::of(index.data(Qt::DisplayRole).toString(), font, inner, 2));
    painter->restore();
}
