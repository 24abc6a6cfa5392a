/*
 * Paints each table cell according to the kind stored under KindRole and turns mouse releases on
 * the action icons into the actionClicked signal. Painting and hit testing both take their icon
 * positions from actionRect, so what is drawn and what reacts stay together. The delegate keeps no
 * state of its own: everything comes from the index, the style option, the theme and the design
 * scale.
 */
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor editColour(0x25, 0x63, 0xEB);
const QColor removeColour(0xEF, 0x44, 0x44);
const QColor balanceColour(0x16, 0xA3, 0x4A);

// A cell without the role yields an invalid variant, which reads as 0 and so as Kind::plain. That
// holds only while plain stays first in the enum.
FinanceTableDelegate::Kind kindOf(const QModelIndex& index) {
    return static_cast<FinanceTableDelegate::Kind>(index.data(FinanceTableDelegate::KindRole).toInt());
}

// The pill is sized by its text, not by the area, and centred vertically; horizontally it starts
// at the left edge unless AlignHCenter is given. It leaves its own pen, brush and font on the
// painter, which paint undoes with its closing restore.
void drawPill(QPainter* painter, const QRect& area, const QString& text, const QColor& ink, const QColor& ground,
              const QFont& font, Qt::Alignment alignment) {
    const DesignScale& scale = DesignScale::instance();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text) + scale.w(20);
    const int height = metrics.height() + scale.h(8);
    const int left = alignment & Qt::AlignHCenter ? area.center().x() - width / 2 : area.left();
    const QRect pill(left, area.center().y() - height / 2, width, height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    // A radius of half the height gives fully round ends.
    painter->drawRoundedRect(pill, height / 2.0, height / 2.0);
    painter->setPen(ink);
    painter->setFont(font);
    painter->drawText(pill, Qt::AlignCenter, text);
}

} // namespace

// The two icons sit side by side around the middle of the cell. With a scale of 1 and a cell from
// 0 to 109, the centre is 54, so edit starts at 54 - 20 - 7 = 27 and remove at 27 + 20 + 14 = 61.
QRect FinanceTableDelegate::actionRect(const QRect& cell, Action action) {
    const DesignScale& scale = DesignScale::instance();
    const int size = scale.r(20);
    const int gap = scale.w(14);
    const int left = cell.center().x() - size - gap / 2;
    const int x = action == Action::edit ? left : left + size + gap;
    return QRect(x, cell.center().y() - size / 2, size, size);
}

QSize FinanceTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    // The chip row takes the width it is offered and skips the base hint, as its texts are in
    // ChipsRole and not in the display text.
    if (kindOf(index) == Kind::chips) {
        return QSize(option.rect.width(), scale.h(52));
    }
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), scale.h(56));
}

void FinanceTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    // Paired with the restore at the end. The cases leave the switch with break rather than
    // return, so that the restore is reached and the next cell starts with a clean painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Kind kind = kindOf(index);
    QRect cell = option.rect;
    // The chip row keeps its own ground and shows no hover colour.
    if (kind == Kind::chips) {
        painter->fillRect(cell, QColor(0xF8, 0xFA, 0xFC));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(cell, AppTheme::primaryLight());
    }
    // The divider under every row.
    painter->setPen(AppTheme::border());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    // The inset comes after the ground and the divider, which span the full cell, and applies only
    // to the contents.
    cell.adjust(scale.w(12), 0, -scale.w(8), 0);
    QFont font = option.font;
    QFont bold = font;
    bold.setBold(true);
    const QString text = index.data(Qt::DisplayRole).toString();

    switch (kind) {
    case Kind::name: {
        const int icon = scale.r(20);
        painter->drawPixmap(cell.left(), cell.center().y() - icon / 2,
                            AppIcons::pixmap(index.data(IconRole).toString(), AppTheme::primary(), icon));
        const QRect textRect = cell.adjusted(icon + scale.w(10), 0, 0, 0);
        painter->setFont(bold);
        painter->setPen(AppTheme::text());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(bold).elidedText(text, Qt::ElideRight, textRect.width()));
        break;
    }
    case Kind::salePrice:
    case Kind::balance:
        painter->setFont(bold);
        painter->setPen(kind == Kind::salePrice ? AppTheme::primaryDeep() : balanceColour);
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, text);
        break;
    case Kind::sync: {
        // Only the value 1 counts as synced; a missing flag reads as 0 and shows as pending.
        const bool synced = index.data(SyncedRole).toInt() == 1;
        const QColor ink = synced ? syncedColour() : pendingColour();
        QColor ground = ink;
        // The ground is the ink colour at 36 of 255, about 14 percent opaque.
        ground.setAlpha(36);
        QFont small = bold;
        small.setPixelSize(scale.font(12));
        drawPill(painter, cell,
                 Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending")), ink, ground,
                 small, Qt::AlignLeft);
        break;
    }
    case Kind::actions: {
        // The uninset rectangle is used here because editorEvent tests against option.rect as
        // well; the inset cell would shift the icons away from their click areas.
        const QRect whole = option.rect;
        const QRect edit = actionRect(whole, Action::edit);
        const QRect remove = actionRect(whole, Action::remove);
        painter->drawPixmap(edit, AppIcons::pixmap(QStringLiteral("edit"), editColour, edit.width()));
        painter->drawPixmap(remove, AppIcons::pixmap(QStringLiteral("delete"), removeColour, remove.width()));
        break;
    }
    case Kind::chips: {
        const QStringList chips = index.data(ChipsRole).toStringList();
        if (chips.isEmpty()) {
            painter->setPen(AppTheme::textMuted());
            painter->setFont(font);
            painter->drawText(cell.adjusted(scale.w(30), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              QStringLiteral("No packages added."));
            break;
        }
        QFont chipFont = font;
        chipFont.setPixelSize(scale.font(12));
        chipFont.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(chipFont);
        int x = cell.left() + scale.w(30);
        for (const QString& chip : chips) {
            const int width = metrics.horizontalAdvance(chip) + scale.w(20);
            // A chip that would pass the right edge is replaced by an ellipsis, and the chips
            // after it are not drawn. With a right edge of 400, a chip 80 wide at x = 350 would
            // end at 430, so the ellipsis goes there. The break leaves only the loop.
            if (x + width > cell.right()) {
                painter->setPen(AppTheme::textMuted());
                painter->setFont(chipFont);
                painter->drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignVCenter, QStringLiteral("…"));
                break;
            }
            drawPill(painter, QRect(x, cell.top(), width, cell.height()), chip, AppTheme::primaryDark(),
                     AppTheme::primarySoft(), chipFont, Qt::AlignLeft);
            x += width + scale.w(8);
        }
        break;
    }
    case Kind::plain:
        painter->setFont(font);
        painter->setPen(AppTheme::text());
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
        break;
    }
    painter->restore();
}

// Acts on the release of the left button over an action cell and reports the event as handled;
// everything else goes to the base class.
bool FinanceTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (kindOf(index) == Kind::actions && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            for (const Action action : {Action::edit, Action::remove}) {
                // Each icon reacts 4 pixels beyond its edges. With the positions 27 and 61 from
                // above, the areas are 23 to 50 and 57 to 84, so they stay apart; should they ever
                // overlap, edit wins because it is tested first.
                if (actionRect(option.rect, action).adjusted(-4, -4, 4, 4).contains(point)) {
                    emit actionClicked(index, action);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
