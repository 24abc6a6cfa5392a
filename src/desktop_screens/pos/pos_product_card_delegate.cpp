/*
 * Paints a product card from the model's roles in layers: background, picture, name, price, badge
 * and finally the border. The geometry starts from the item's rectangle, and later parts are
 * placed from earlier ones, so a change near the top moves what follows. minimumCardHeight() adds
 * up the same vertical parts for the grid, and has to be kept in step with paint().
 */
#include "desktop_screens/pos/pos_product_card_delegate.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/elided_lines.h"
#include "core/widgets/thumbnail_cache.h"
#include "desktop_screens/pos/pos_product_grid_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Design units: DesignScale turns them into pixels at each use.
constexpr double cardGap = 6;
constexpr double cardPadding = 10;
constexpr double cardRadius = 12;
constexpr double cardBadge = 24;

// Measuring and painting both take their fonts from these helpers, so the lines that are measured
// are the lines that are drawn. The family comes from the base font; size and weight are replaced.
QFont cardFont(const QFont& base, double units, bool bold) {
    QFont font = base;
    font.setPixelSize(DesignScale::instance().font(units));
    font.setBold(bold);
    return font;
}

QFont cardNameFont(const QFont& base) {
    return cardFont(base, 13, true);
}

QFont cardPriceFont(const QFont& base) {
    return cardFont(base, 14, true);
}

} // namespace

PosProductCardDelegate::PosProductCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

int PosProductCardDelegate::minimumCardHeight(const QFont& font) {
    const DesignScale& scale = DesignScale::instance();
    // At a scale of 1 the fixed parts are 12 + 80 + 20 + 4 = 116 px. With name lines of 16 px and
    // a price line of 18 px, the text adds 32 + 24, the badge being taller than the price, for 172
    // in all.
    return 2 * scale.h(cardGap) + scale.h(pictureHeight) + 2 * scale.h(cardPadding) + scale.h(4) +
           2 * QFontMetrics(cardNameFont(font)).height() +
           std::max(scale.r(cardBadge), QFontMetrics(cardPriceFont(font)).height());
}

// The same answer for every index, which the grid relies on when it declares uniform item sizes.
QSize PosProductCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return _cell;
}

QPixmap PosProductCardDelegate::_icon(const QString& name, const QColor& colour, int size) const {
    // A key looks like "plus:#ffffff:16". The colour's name has no alpha, so colours differing
    // only in alpha would share an entry. A new scale asks for new sizes and so adds entries; the
    // old ones stay.
    const QString key = name + QLatin1Char(':') + colour.name() + QLatin1Char(':') + QString::number(size);
    auto found = _icons.constFind(key);
    if (found == _icons.cend()) {
        found = _icons.insert(key, AppIcons::pixmap(name, colour, size));
    }
    return *found;
}

void PosProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    const bool marked = index.data(PosProductGridModel::markedRole).toBool();
    const qint64 stock = index.data(PosProductGridModel::stockRole).toLongLong();
    // The grid's own spacing is 0, so the space between cards is made here: a gap of 6 on each
    // side puts neighbours 12 px apart.
    const int gap = scale.r(cardGap);
    const QRectF card = QRectF(option.rect).adjusted(gap, gap, -gap, -gap);
    const qreal radius = scale.r(cardRadius);
    const qreal border = marked ? 2.0 * std::max(1, scale.r(1.5)) : std::max(1, scale.r(1.5));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(card, radius, radius);
    painter->fillPath(outline, (option.state & QStyle::State_MouseOver) ? AppTheme::primaryLight()
                                                                        : AppTheme::surface());

    // The picture across the top, inside the card's rounded outline.
    const QRect picture(card.toRect().left(), card.toRect().top(), card.toRect().width(),
                        scale.h(pictureHeight));
    // This inner save limits the clip to the picture; without its restore the text, the badge and
    // the border would be clipped too.
    painter->save();
    painter->setClipPath(outline);
    const QString path = index.data(PosProductGridModel::imagePathRole).toString();
    const int side = std::max(picture.width(), picture.height());
    const QPixmap photo = path.isEmpty() ? QPixmap() : ThumbnailCache::thumbnail(path, side);
    if (!photo.isNull()) {
        // Takes the middle of the photo at the target's own size, so its proportions stay: for a
        // 200 x 200 photo and a 138 x 80 area the cut starts at (31, 60).
        const QRect middle((photo.width() - picture.width()) / 2, (photo.height() - picture.height()) / 2,
                           picture.width(), picture.height());
        painter->drawPixmap(picture, photo, middle);
    } else {
        painter->fillRect(picture, AppTheme::primaryLight());
        const int iconSize = scale.r(32);
        painter->drawPixmap(QRect(picture.center().x() - iconSize / 2, picture.center().y() - iconSize / 2,
                                  iconSize, iconSize),
                            _icon(QStringLiteral("image"), AppTheme::borderStrong(), iconSize));
    }
    painter->restore();

    // Name, then the price at the bottom beside the badge.
    const int padding = scale.w(cardPadding);
    const QRect text = card.toRect().adjusted(padding, picture.height() + scale.h(cardPadding), -padding,
                                              -scale.h(cardPadding));
    const QFont nameFont = cardNameFont(option.font);
    painter->setFont(nameFont);
    painter->setPen(AppTheme::text());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                      ElidedLines::of(index.data(Qt::DisplayRole).toString(), nameFont, text.width(), 2));

    const int badge = scale.r(cardBadge);
    // QRect's right() and bottom() are the last pixels inside, hence the + 1: with right() at 133,
    // a badge of 24 covers 110 to 133.
    const QRect badgeBox(text.right() - badge + 1, text.bottom() - badge + 1, badge, badge);
    const QFont priceFont = cardPriceFont(option.font);
    painter->setFont(priceFont);
    painter->setPen(AppTheme::danger());
    painter->drawText(
        QRect(text.left(), badgeBox.top(), badgeBox.left() - text.left() - scale.w(4), badge),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(priceFont).elidedText(index.data(PosProductGridModel::priceTextRole).toString(),
                                           Qt::ElideRight, badgeBox.left() - text.left()));

    // The mark wins over the stock, so a marked product with none left still gets the success
    // colour.
    const QColor badgeColour = marked       ? AppTheme::success()
                               : stock <= 0 ? AppTheme::textMuted()
                                            : AppTheme::primary();
    painter->setPen(Qt::NoPen);
    painter->setBrush(badgeColour);
    painter->drawEllipse(badgeBox);
    // A badge of 24 gives a mark of 16. QRect::center() rounds down, so the + 1 evens the sides: a
    // badge from 110 to 133 has its centre at 121, and the mark covers 114 to 129 with 4 px free
    // on either side.
    const int mark = badge * 2 / 3;
    painter->drawPixmap(
        QRect(badgeBox.center().x() - mark / 2 + 1, badgeBox.center().y() - mark / 2 + 1, mark, mark),
        _icon(marked ? QStringLiteral("check") : QStringLiteral("plus"), Qt::white, mark));

    // The border last, over the picture's edge.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(marked ? AppTheme::success() : AppTheme::primarySoft(), border));
    // A pen is centred on its path, so the path moves in by half the width to keep the whole
    // border inside the card.
    const qreal inset = border / 2;
    painter->drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
}
