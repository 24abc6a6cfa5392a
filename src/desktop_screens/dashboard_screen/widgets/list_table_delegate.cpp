/*
 * Lays out, paints and hit-tests the cells of a table whose model names the kind of each cell. The
 * action boxes are not widgets: actionRects computes their rectangles from the cell, and painting,
 * clicks, tooltips and width measurement go through it, so they agree on where a box lies. The
 * actions and trailing text set by setActions are shared by the action cells of every row. They
 * should be set before a width is asked for, since both width methods count them.
 */
#include "desktop_screens/dashboard_screen/widgets/list_table_delegate.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
int actionBoxSize() {
    return DesignScale::instance().r(30);
}

int actionGap() {
    return DesignScale::instance().w(8);
}

int cellPadding() {
    return DesignScale::instance().w(12);
}
} // namespace

ListTableDelegate::ListTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Only stores the values: no view is repainted or resized here. Boxes are later matched to actions
// by their position in this list.
void ListTableDelegate::setActions(QList<Action> actions, QString trailingText) {
    _actions = std::move(actions);
    _trailingText = std::move(trailingText);
}

// Lays the boxes out as one group against the right padding, leaving room for the trailing text.
// At a scale of 1, a cell from x 0 to 199 with two actions and no text gives a group width of 2 *
// 30 + 8 = 68 and a start of 199 - 12 - 68 + 1 = 120. The boxes then cover 120 to 149 and 158 to
// 187, which ends 12 pixels before the cell's last one. A cell that is too narrow is not checked
// for, so the boxes then start left of it.
QList<QRect> ListTableDelegate::actionRects(const QRect& cell) const {
    const int size = actionBoxSize();
    const int gap = actionGap();
    const int trailing =
        _trailingText.isEmpty() ? 0 : QFontMetrics(QFont()).horizontalAdvance(_trailingText) + gap;
    // The qMax keeps the number of gaps at zero when there are no actions.
    const int width = static_cast<int>(_actions.size()) * size + static_cast<int>(qMax<qsizetype>(0, _actions.size() - 1)) * gap;
    int x = cell.right() - cellPadding() - trailing - width + 1;
    const int y = cell.top() + (cell.height() - size) / 2;
    QList<QRect> rects;
    for (qsizetype i = 0; i < _actions.size(); ++i) {
        rects.append(QRect(x, y, size, size));
        x += size + gap;
    }
    return rects;
}

QRect ListTableDelegate::actionRect(const QRect& cell, const QString& name) const {
    const QList<QRect> rects = actionRects(cell);
    // The first match wins when two actions share a name.
    for (qsizetype i = 0; i < _actions.size(); ++i) {
        if (_actions.at(i).name == name) {
            return rects.at(i);
        }
    }
    return {};
}

int ListTableDelegate::actionsWidth() const {
    // The cell is only a ruler: the distance between the first and last box does not depend on its
    // size. Two actions at a scale of 1 give 68 + 2 * 12 = 92.
    const QList<QRect> rects = actionRects(QRect(0, 0, 1000, 100));
    const int trailing =
        _trailingText.isEmpty() ? 0 : QFontMetrics(QFont()).horizontalAdvance(_trailingText) + actionGap();
    return (rects.isEmpty() ? 0 : rects.last().right() - rects.first().left() + 1) + trailing + 2 * cellPadding();
}

int ListTableDelegate::actionsDesignWidth() const {
    // The boxes are 30 units with 8 between them, 12 of padding at each side, and room for the
    // trailing text when there is one.
    const int count = static_cast<int>(_actions.size());
    // The 30, 8 and 12 repeat the figures in actionBoxSize, actionGap and cellPadding, so a change
    // there must be made here too. Three actions give 3 * 30 + 2 * 8 = 106, and 130 with the
    // padding.
    const int boxes = count * 30 + qMax(0, count - 1) * 8;
    return boxes + (_trailingText.isEmpty() ? 0 : 24) + 24;
}

void ListTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A thin line under every row, across the whole row.
    painter->save();
    painter->setPen(QPen(AppTheme::border(), 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
    // A cell without kindRole yields 0, which is Kind::text, so a model needs to set the role only
    // for special cells.
    const auto kind = static_cast<Kind>(index.data(kindRole).toInt());
    if (kind == Kind::text) {
        QStyleOptionViewItem textOption(option);
        // Narrowed at both sides so that plain text starts at the same x as the badges, marks and
        // avatars of other cells.
        textOption.rect = option.rect.adjusted(cellPadding(), 0, -cellPadding(), 0);
        QStyledItemDelegate::paint(painter, textOption, index);
        return;
    }
    // The paint helpers change the font, pen and brush freely and rely on the restore at the end,
    // so a new kind must leave the switch with break, not return.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Kind::checkMark: {
        const int size = DesignScale::instance().r(18);
        const QRect box(option.rect.left() + cellPadding(), option.rect.center().y() - size / 2, size, size);
        painter->drawPixmap(box, AppIcons::pixmap(QStringLiteral("square"), AppTheme::borderStrong(), size));
        break;
    }
    case Kind::badge:
        paintBadge(painter, option.rect, index);
        break;
    case Kind::actions:
        paintActions(painter, option.rect);
        break;
    case Kind::avatar:
        paintAvatar(painter, option, index);
        break;
    // Handled above; listed so that the switch names every kind.
    case Kind::text:
        break;
    }
    painter->restore();
}

void ListTableDelegate::paintBadge(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QColor colour = index.data(badgeColourRole).value<QColor>();
    const auto style = static_cast<BadgeStyle>(index.data(badgeStyleRole).toInt());
    const QString icon = index.data(badgeIconRole).toString();
    QFont font = painter->font();
    font.setPixelSize(DesignScale::instance().font(12));
    font.setBold(true);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int iconSize = icon.isEmpty() ? 0 : DesignScale::instance().r(14);
    const int padding = DesignScale::instance().w(10);
    const int height = DesignScale::instance().h(26);
    // At a scale of 1, a word 40 pixels wide needs 40 + 2 * 10 = 60, or 78 with an icon of 14 and
    // its gap of 4. The cell's width less its padding is the upper limit, and a longer word is
    // elided below.
    const int width = qMin(cell.width() - 2 * cellPadding(),
                           metrics.horizontalAdvance(text) + 2 * padding + (iconSize > 0 ? iconSize + 4 : 0));
    const QRectF badge(cell.left() + cellPadding(), cell.center().y() - height / 2.0, width, height);
    QPainterPath outline;
    // The half-pixel inset puts a one-pixel border on whole pixels, and a radius of half the
    // height makes the ends round.
    outline.addRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0, height / 2.0);
    QColor textColour = colour;
    if (style == BadgeStyle::solid) {
        painter->fillPath(outline, colour);
        textColour = Qt::white;
    } else if (style == BadgeStyle::tinted) {
        QColor fill = colour;
        fill.setAlphaF(0.1);
        painter->fillPath(outline, fill);
    } else {
        painter->setPen(QPen(colour, 1.0));
        painter->drawPath(outline);
    }
    int x = static_cast<int>(badge.left()) + padding;
    if (iconSize > 0) {
        painter->drawPixmap(x, static_cast<int>(badge.center().y()) - iconSize / 2,
                            AppIcons::pixmap(icon, textColour, iconSize));
        x += iconSize + 4;
    }
    painter->setPen(textColour);
    // With the 60-pixel badge starting at 12, x is 22 and the room is 72 - 22 - 10 + 2 = 42, two
    // pixels more than the word, so it is not elided for a rounding difference. The same width
    // must be used for the rectangle and the eliding.
    painter->drawText(QRect(x, static_cast<int>(badge.top()), static_cast<int>(badge.right()) - x - padding + 2, height),
                      Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(text, Qt::ElideRight, static_cast<int>(badge.right()) - x - padding + 2));
}

void ListTableDelegate::paintActions(QPainter* painter, const QRect& cell) const {
    const QList<QRect> rects = actionRects(cell);
    const int glyph = DesignScale::instance().r(16);
    for (qsizetype i = 0; i < _actions.size(); ++i) {
        const Action& action = _actions.at(i);
        const QRectF box = QRectF(rects.at(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(AppTheme::border(), 1.0));
        painter->setBrush(AppTheme::surface());
        painter->drawRoundedRect(box, 6, 6);
        // QRect::center rounds down for an even size, and the added 1 makes up for it: a box from
        // 120 to 149 has its centre at 134, so a glyph of 16 starts at 127 and leaves 7 pixels on
        // both sides.
        painter->drawPixmap(rects.at(i).center().x() - glyph / 2 + 1, rects.at(i).center().y() - glyph / 2 + 1,
                            AppIcons::pixmap(action.icon, action.colour, glyph));
    }
    if (!_trailingText.isEmpty()) {
        // Follows the last box by one gap, the room actionRects kept free for it. With no actions
        // the text starts at the left padding instead.
        const int left = rects.isEmpty() ? cell.left() + cellPadding() : rects.last().right() + actionGap();
        painter->setPen(AppTheme::textMuted());
        painter->drawText(QRect(left, cell.top(), cell.right() - left, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          _trailingText);
    }
}

void ListTableDelegate::paintAvatar(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const int size = DesignScale::instance().r(32);
    const QRect circle(option.rect.left() + cellPadding(), option.rect.center().y() - size / 2, size, size);
    QPainterPath clip;
    clip.addEllipse(QRectF(circle));
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull()) {
        // This inner save keeps the round clip off the name, which is drawn after it outside the
        // circle.
        painter->save();
        painter->setClipPath(clip);
        // Scales the picture to cover the circle without distortion, and the clip cuts off the
        // excess. A picture of 100 by 50 in a circle of 32 becomes 64 by 32 and loses 16 pixels at
        // each side.
        const QSize shown = picture.size().scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter->drawPixmap(QRect(circle.center().x() - shown.width() / 2, circle.center().y() - shown.height() / 2,
                                  shown.width(), shown.height()),
                            picture);
        painter->restore();
    } else {
        painter->fillPath(clip, AppTheme::primaryLight());
        // Integer arithmetic: a circle of 32 gives a glyph of 17.
        const int glyph = size * 55 / 100;
        painter->drawPixmap(circle.center().x() - glyph / 2 + 1, circle.center().y() - glyph / 2 + 1,
                            AppIcons::pixmap(_avatarPlaceholder, AppTheme::primary(), glyph));
    }
    const int left = circle.right() + DesignScale::instance().w(10);
    const QRect textRect(left, option.rect.top(), option.rect.right() - left - cellPadding(), option.rect.height());
    painter->setPen(AppTheme::text());
    // Must be the font behind option.fontMetrics, or the name would be elided for a width other
    // than the one drawn.
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    textRect.width()));
}

QSize ListTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A minimum height only: a cell whose content needs more keeps its own.
    size.setHeight(qMax(size.height(), DesignScale::instance().h(56)));
    if (static_cast<Kind>(index.data(kindRole).toInt()) == Kind::actions) {
        size.setWidth(actionsWidth());
    }
    return size;
}

// Acts on the release of the left button inside a box and reports the view's row with the action's
// name. Returning true marks the event as handled. The gaps, the trailing text and other buttons
// fall through to the base class.
bool ListTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<Kind>(index.data(kindRole).toInt()) == Kind::actions) {
        // The cast holds because the event type was checked first.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QList<QRect> rects = actionRects(option.rect);
        for (qsizetype i = 0; i < rects.size(); ++i) {
            if (mouse->button() == Qt::LeftButton && rects.at(i).contains(mouse->position().toPoint())) {
                emit actionTriggered(index.row(), _actions.at(i).name);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ListTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && static_cast<Kind>(index.data(kindRole).toInt()) == Kind::actions) {
        const QList<QRect> rects = actionRects(option.rect);
        for (qsizetype i = 0; i < rects.size(); ++i) {
            if (rects.at(i).contains(event->pos())) {
                // Given the box as its area, Qt hides the tip once the pointer leaves that box, so
                // the neighbouring action can show its own.
                QToolTip::showText(event->globalPos(), Lang::translate(_actions.at(i).tooltip), view, rects.at(i));
                return true;
            }
        }
        // Between the boxes an old tip is removed, and true keeps the base class from showing one
        // for the cell.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
