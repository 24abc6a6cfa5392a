/*
 * Draws one row of the till's customer list from the roles of CustomerPickerModel, without a
 * widget per row. The view asks sizeHint() for the height and paint() for the picture, and both
 * count on three text lines, so a change to one must be matched in the other. paint() works from
 * both ends inwards: avatar from the left, chevron and badge from the right, and the text gets the
 * width left between them.
 */
#include "desktop_screens/pos/customer_tile_delegate.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/customer_picker_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor tileActiveColour(0x00, 0xC8, 0x53);
const QColor tileInactiveColour(0xEF, 0x44, 0x44);
} // namespace

// The badge words are translated once, here, and paint() reuses them for every row; they stay in
// the language that was set when the delegate was built.
CustomerTileDelegate::CustomerTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , _active(Lang::translate(QStringLiteral("Active")))
    , _inactive(Lang::translate(QStringLiteral("Inactive"))) {}

QSize CustomerTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int line = option.fontMetrics.height();
    // Three lines plus a scaled 20 of air, which paint() splits by centring the text: a 16 pixel
    // line at scale 1 gives a row of 68.
    return {option.rect.width(), line * 3 + DesignScale::instance().h(20)};
}

void CustomerTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    // The view's painter is shared by all rows, so pen, brush, font and hints must be put back by
    // the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->fillRect(box, AppTheme::primaryLight());
    }
    // Thin divider under every row.
    painter->setPen(AppTheme::border());
    painter->drawLine(box.bottomLeft(), box.bottomRight());

    const int margin = scale.w(16);
    // Capped at 8 pixels less than the row, so the disc stays inside a low one: a row of 40 gives
    // at most 32.
    const int avatar = std::min(scale.r(40), box.height() - 8);
    const QRect disc(box.left() + margin, box.center().y() - avatar / 2, avatar, avatar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::primarySoft());
    painter->drawEllipse(disc);
    QFont initialFont = option.font;
    initialFont.setBold(true);
    painter->setFont(initialFont);
    painter->setPen(AppTheme::primaryDark());
    painter->drawText(disc, Qt::AlignCenter, index.data(CustomerPickerModel::InitialRole).toString());

    // Chevron, then the badge, from the right.
    const int chevron = scale.r(18);
    const QRect arrow(box.right() - margin - chevron, box.center().y() - chevron / 2, chevron, chevron);
    painter->drawPixmap(arrow, AppIcons::pixmap(QStringLiteral("chevron_right"), AppTheme::textMuted(), chevron));
    const bool active = index.data(CustomerPickerModel::ActiveRole).toBool();
    const QString badgeText = active ? _active : _inactive;
    const QColor badgeColour = active ? tileActiveColour : tileInactiveColour;
    QFont badgeFont = option.font;
    badgeFont.setPointSizeF(option.font.pointSizeF() * 0.85);
    badgeFont.setBold(true);
    // The width must come from the small bold font the badge is drawn in; the row's own font would
    // give a wrong fit.
    const QFontMetrics badgeMetrics(badgeFont);
    const int badgeWidth = badgeMetrics.horizontalAdvance(badgeText) + scale.w(16);
    const int badgeHeight = badgeMetrics.height() + 6;
    const QRect badge(arrow.left() - scale.w(12) - badgeWidth, box.center().y() - badgeHeight / 2, badgeWidth,
                      badgeHeight);
    QColor ground = badgeColour;
    ground.setAlpha(30);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter->setFont(badgeFont);
    painter->setPen(badgeColour);
    painter->drawText(badge, Qt::AlignCenter, badgeText);

    // Name, e-mail and phone, each cut with an ellipsis.
    const int textLeft = disc.right() + scale.w(12);
    // Never negative: in a very narrow row the badge can reach past the text's start, and the
    // texts then get no width.
    const int textWidth = std::max(0, badge.left() - scale.w(12) - textLeft);
    const QFontMetrics metrics(option.font);
    const int line = metrics.height();
    // Top of the name line; the loop below adds a line before it draws. With 16 pixel lines in a
    // row of 68 starting at 0, the centre is 33, so name, e-mail and phone start at 9, 25 and 41.
    int top = box.center().y() - (line * 3) / 2;
    QFont nameFont = option.font;
    nameFont.setBold(true);
    painter->setFont(nameFont);
    painter->setPen(AppTheme::text());
    painter->drawText(QRect(textLeft, top, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        textWidth));
    painter->setFont(option.font);
    painter->setPen(AppTheme::textMuted());
    for (const int role : {int(CustomerPickerModel::EmailRole), int(CustomerPickerModel::PhoneRole)}) {
        top += line;
        painter->drawText(QRect(textLeft, top, textWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(role).toString(), Qt::ElideRight, textWidth));
    }
    painter->restore();
}
