/*
 * Paints a cell in two lines when the model supplies a detail text for it, and leaves other cells
 * to the base delegate. RecentOrdersModel supplies one in its customer and payment columns. The
 * icon is drawn first and narrows the area that both lines then share.
 */
#include "desktop_screens/dashboard_screen/widgets/recent_orders_delegate.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"

#include <QPainter>

void RecentOrdersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QVariant detail = index.data(RecentOrdersModel::detailRole);
    if (!detail.isValid()) {
        ListCellDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const DesignScale& scale = DesignScale::instance();
    QRect area = option.rect.adjusted(scale.w(8), scale.h(6), -scale.w(8), -scale.h(6));
    const QString icon = index.data(ListCell::IconRole).toString();
    // Payment cells have no icon, so their text starts at the left edge of the area.
    if (!icon.isEmpty()) {
        const int size = scale.r(20);
        painter->drawPixmap(area.left(), area.center().y() - size / 2,
                            AppIcons::pixmap(icon, AppTheme::primary(), size));
        area.setLeft(area.left() + size + scale.w(8));
    }
    QFont main = option.font;
    main.setBold(true);
    QFont small = option.font;
    // pixelSize is -1 for a font set in points, and 11 is used then. Otherwise the detail is 2
    // pixels smaller but not below 9: 14 gives 12, and 10 gives 9.
    small.setPixelSize(std::max(9, option.font.pixelSize() > 0 ? option.font.pixelSize() - 2 : 11));
    const QRect top(area.left(), area.top(), area.width(), area.height() / 2);
    // Takes the odd pixel, so the halves meet without a gap: a height of 45 splits into 22 and 23.
    const QRect bottom(area.left(), area.top() + area.height() / 2, area.width(),
                       area.height() - area.height() / 2);
    painter->setFont(main);
    painter->setPen(AppTheme::text());
    painter->drawText(
        top, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(main).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, top.width()));
    painter->setFont(small);
    painter->setPen(AppTheme::textMuted());
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(small).elidedText(detail.toString(), Qt::ElideRight, bottom.width()));
    painter->restore();
}
