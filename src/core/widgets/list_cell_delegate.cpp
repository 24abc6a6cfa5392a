/*
 * Paints the cells of a list from the roles its model supplies, and answers clicks and tool tips
 * on the action icons. The kind of a cell selects how it is drawn. Action icons are not widgets:
 * their places are computed anew from the cell's rectangle for painting, for clicks and for tool
 * tips, through the same function, so that what is seen is also what is hit. A click ends in a
 * signal with the row and the action's name; the delegate itself changes nothing in the model.
 */
#include "core/widgets/list_cell_delegate.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/thumbnail_cache.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

namespace {
// Painting, hit testing and the column width all take the icon size from here; a size of their own
// would move the clicks off the icons.
int listIconSize() {
    return DesignScale::instance().r(20);
}

// As the header's cells, so that a column's title and its cells line up.
int listPadding() {
    return DesignScale::instance().w(8);
}

// Used for an action that has no entry in ActionColoursRole; a name not listed here gets the
// primary colour.
QColor listActionColour(const QString& action) {
    if (action == QLatin1String("delete")) {
        return AppTheme::danger();
    }
    return action == QLatin1String("add_box") ? AppTheme::success() : AppTheme::primary();
}

bool isListDash(const QString& action) {
    return action == QStringLiteral("—");
}

// Leaves its font and pen set on the painter; paint() undoes them with its closing restore().
void paintListText(QPainter* painter, const QRect& area, const QString& text, const QFont& font,
                   const QColor& colour, Qt::Alignment alignment) {
    painter->setFont(font);
    painter->setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}
} // namespace

// Works from the right edge inwards and prepends, so that entry i belongs to action i. With size
// 20, padding 8, gap 10 and a cell whose right() is 199, two icons cover 172 to 191 and 142 to
// 161. The cell's left edge is not looked at: too narrow a column lets the icons run out of it,
// hence actionsWidth().
QList<QRect> ListCellDelegate::actionRects(const QRect& cell, int count) {
    const int size = listIconSize();
    const int gap = DesignScale::instance().w(10);
    QList<QRect> rects;
    // Right-aligned, the first action leftmost.
    int right = cell.right() - listPadding();
    for (int i = count - 1; i >= 0; --i) {
        rects.prepend(QRect(right - size + 1, cell.center().y() - size / 2, size, size));
        right -= size + gap;
    }
    return rects;
}

// The width actionRects() needs with padding at both sides: two icons of 20 with padding 8 and gap
// 10 take 16 + 40 + 10 = 66. The lower bound keeps a count of 0 from subtracting a gap.
int ListCellDelegate::actionsWidth(int count) {
    const int size = listIconSize();
    return 2 * listPadding() + count * size + std::max(0, count - 1) * DesignScale::instance().w(10);
}

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The cases below change font, pen, brush, clip or opacity; the painter must go back unchanged
    // for the next cell, so each case leaves the switch with break, not return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(cell, AppTheme::primaryLight());
    }
    const int padding = listPadding();
    const QRect inner = cell.adjusted(padding, 0, -padding, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant colourData = index.data(ListCell::ColourRole);
    const QColor colour = colourData.isValid() ? colourData.value<QColor>() : AppTheme::text();
    QFont font = option.font;
    font.setBold(index.data(ListCell::BoldRole).toBool());
    // Only plain text cells follow the model's alignment; the other kinds place their contents
    // themselves.
    const Qt::Alignment alignment =
        Qt::Alignment(index.data(Qt::TextAlignmentRole).isValid() ? index.data(Qt::TextAlignmentRole).toInt()
                                                                  : int(Qt::AlignLeft));

    // A cell without KindRole reads as 0, which is Text, and takes the default case.
    switch (index.data(ListCell::KindRole).toInt()) {
    case ListCell::Badge: {
        QFont badgeFont = option.font;
        badgeFont.setBold(true);
        // pixelSize() is -1 for a font sized in points, and 12 is used then. Otherwise the badge
        // is one pixel smaller than the cell's text, but at least 9: 14 gives 13.
        badgeFont.setPixelSize(std::max(9, option.font.pixelSize() > 0 ? option.font.pixelSize() - 1 : 12));
        const QFontMetrics metrics(badgeFont);
        const QString icon = index.data(ListCell::IconRole).toString();
        const bool solid = index.data(ListCell::SolidRole).toBool();
        // Only a solid badge without an icon gets a dot; a tinted one without an icon shows just
        // its text.
        const bool dot = solid && icon.isEmpty();
        const int iconSize = icon.isEmpty() ? (dot ? metrics.height() / 3 : 0) : metrics.height();
        // The 4 is the space between mark and text, and has to match the steps of left below.
        const int width =
            metrics.horizontalAdvance(text) + iconSize + (iconSize == 0 ? 0 : 4) + 2 * padding;
        const int height = metrics.height() + DesignScale::instance().h(8);
        // A badge wider than the column is held to the cell, and its text is then cut with an
        // ellipsis.
        const QRect badge(inner.left(), cell.center().y() - height / 2, std::min(width, inner.width()),
                          height);
        QColor ground = colour;
        if (!solid) {
            ground.setAlpha(28);
        }
        const QColor ink = solid ? QColor(Qt::white) : colour;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        painter->drawRoundedRect(badge, height / 2.0, height / 2.0);
        int left = badge.left() + padding;
        if (dot) {
            painter->setBrush(ink);
            painter->drawEllipse(QRect(left, badge.center().y() - iconSize / 2, iconSize, iconSize));
            left += iconSize + 4;
        } else if (!icon.isEmpty()) {
            painter->drawPixmap(left, badge.center().y() - iconSize / 2, AppIcons::pixmap(icon, ink, iconSize));
            left += iconSize + 4;
        }
        // The area runs on into the right padding, so a text that just fits is not cut by
        // rounding.
        paintListText(painter, QRect(left, badge.top(), badge.right() - left, badge.height()), text,
                      badgeFont, ink, Qt::AlignLeft);
        break;
    }
    case ListCell::Actions: {
        const QStringList actions = index.data(ListCell::ActionsRole).toStringList();
        if (actions.isEmpty()) {
            paintListText(painter, inner, QStringLiteral("—"), font, AppTheme::textMuted(), Qt::AlignRight);
            break;
        }
        const QList<QRect> rects = actionRects(cell, static_cast<int>(actions.size()));
        const QVariantList colours = index.data(ListCell::ActionColoursRole).toList();
        for (int i = 0; i < actions.size(); ++i) {
            if (isListDash(actions.at(i))) {
                // The dash fills a place of its own, so the icons beside it stay in line with
                // those of other rows.
                paintListText(painter, rects.at(i), actions.at(i), font, AppTheme::textMuted(), Qt::AlignCenter);
                continue;
            }
            // A colour list shorter than the actions is allowed: the rest are coloured by name.
            const QColor ink = i < colours.size() ? colours.at(i).value<QColor>() : listActionColour(actions.at(i));
            painter->drawPixmap(rects.at(i), AppIcons::pixmap(actions.at(i), ink, rects.at(i).width()));
        }
        break;
    }
    case ListCell::Thumbnail: {
        const int size = DesignScale::instance().r(32);
        const QRect box(inner.left(), cell.center().y() - size / 2, size, size);
        const QString path = index.data(ListCell::PathRole).toString();
        // A null picture, from no path or from a file that gave none, leads to the icon below.
        const QPixmap picture = path.isEmpty() ? QPixmap() : ThumbnailCache::thumbnail(path, size);
        QPainterPath clip;
        const bool round = index.data(ListCell::RoundRole).toBool();
        if (round) {
            clip.addEllipse(box);
        } else {
            clip.addRoundedRect(box, 6, 6);
        }
        painter->setPen(Qt::NoPen);
        // A person's disc on a light tint of the program's colour; a product's square on the page's.
        painter->setBrush(round ? AppTheme::primarySoft() : AppTheme::background());
        // The ground is drawn first and shows through a transparent picture and around the icon.
        painter->drawPath(clip);
        if (!picture.isNull()) {
            painter->setClipPath(clip);
            painter->drawPixmap(box, picture);
            // Without this the text after the thumbnail would be clipped to the thumbnail's shape
            // and vanish.
            painter->setClipping(false);
        } else {
            const int glyph = size * 6 / 10;
            const QString fallback = index.data(ListCell::IconRole).toString();
            // The model's own icon comes first; then "image" means no path was given, and
            // "broken_image" that a path gave no picture.
            const QString icon = !fallback.isEmpty() ? fallback
                                 : path.isEmpty()    ? QStringLiteral("image")
                                                     : QStringLiteral("broken_image");
            painter->drawPixmap(box.center().x() - glyph / 2, box.center().y() - glyph / 2,
                                AppIcons::pixmap(icon, round ? AppTheme::primary() : AppTheme::textMuted(), glyph));
        }
        paintListText(painter, inner.adjusted(size + padding, 0, 0, 0), text, font, colour, Qt::AlignLeft);
        break;
    }
    case ListCell::Check: {
        const int size = listIconSize();
        // Holds until the closing restore(), so it fades this box only.
        painter->setOpacity(0.5);
        painter->drawPixmap(
            inner.left(), cell.center().y() - size / 2,
            AppIcons::pixmap(QStringLiteral("check_box_outline"), AppTheme::textMuted(), size));
        break;
    }
    default:
        paintListText(painter, inner, text, font, colour, alignment);
        break;
    }
    painter->restore();
}

// Reports an action on the mouse release over its icon and returns true, which keeps the event
// from the base class. Releases beside the icons, and cells of other kinds, are left to it.
bool ListCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease &&
        index.data(ListCell::KindRole).toInt() == ListCell::Actions) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QStringList actions = index.data(ListCell::ActionsRole).toStringList();
        const QList<QRect> rects = actionRects(option.rect, static_cast<int>(actions.size()));
        for (int i = 0; i < rects.size(); ++i) {
            // Each icon answers 4 pixels beyond its edges. Where the enlarged areas of two icons
            // meet at a small scale, the earlier action wins.
            if (!isListDash(actions.at(i)) &&
                rects.at(i).adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint())) {
                emit actionTriggered(index.row(), actions.at(i));
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Finds the icon under the pointer as editorEvent() does and shows the tip with the same index.
// Any other request goes to the base class.
bool ListCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event != nullptr && event->type() == QEvent::ToolTip &&
        index.data(ListCell::KindRole).toInt() == ListCell::Actions) {
        const QStringList tips = index.data(ListCell::ActionTipsRole).toStringList();
        const QStringList actions = index.data(ListCell::ActionsRole).toStringList();
        const QList<QRect> rects = actionRects(option.rect, static_cast<int>(actions.size()));
        // The tip list may be shorter than the actions; icons past its end fall through to the
        // base class. A dash is not skipped here, so its entry must be present to keep the later
        // tips in step.
        for (int i = 0; i < rects.size() && i < tips.size(); ++i) {
            if (rects.at(i).adjusted(-4, -4, 4, 4).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tips.at(i), view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
