/*
 * Paints the preview card of one generated barcode: a sequence badge, the optional company,
 * product and price lines, the symbol and the SKU. The delegate holds the barcode itself and
 * ignores the model index, so every item it serves shows the same card. layout() works out all
 * fonts and heights, and both sizeHint() and paint() call it, which keeps the reserved size and
 * the drawing in step. A part added to one of them must be added to the other.
 */
#include "desktop_screens/dashboard_screen/products/barcode_card_delegate.h"

#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/elided_lines.h"

#include <QPainter>

namespace {

// These sizes are in design units, before scaling; px() turns them into pixels.
constexpr double previewCardWidth = 190;
constexpr double previewCardPadding = 12;
constexpr double previewCardGap = 8;
constexpr double previewBadgeHeight = 22;
constexpr double previewQrSize = 100;
constexpr double previewBarsWidth = 160;
constexpr double previewBarsHeight = 60;

QFont previewCardFont(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// The measurements of one card in pixels. A height of 0 means that the line is switched off and
// takes no space.
struct BarcodeCardDelegate::Layout {
    double factor = 1;
    int width = 0;
    int inner = 0;
    QFont badge, company, name, price, sku;
    QString nameText;
    int companyHeight = 0, nameHeight = 0, priceHeight = 0, symbolHeight = 0, skuHeight = 0, height = 0;
};

BarcodeCardDelegate::BarcodeCardDelegate(const GeneratedBarcode& row, bool showCompanyName, bool showProductName,
                                         bool showPrice, QObject* parent)
    : QStyledItemDelegate(parent)
    , _row(row)
    , _showCompanyName(showCompanyName)
    , _showProductName(showProductName)
    , _showPrice(showPrice)
    , _symbol(BarcodeSymbol::forLabel(row.barcodeValue, row.barcodeFormat)) {}

// Pads to three digits and never cuts: 7 gives "#007" and 1234 gives "#1234".
QString BarcodeCardDelegate::sequenceText(qint64 sequenceNumber) {
    return QLatin1Char('#') + QString::number(sequenceNumber).rightJustified(3, QLatin1Char('0'));
}

BarcodeCardDelegate::Layout BarcodeCardDelegate::layout() const {
    const DesignScale& scale = DesignScale::instance();
    Layout l;
    l.factor = scale.widthFactor();
    // Rounds to whole pixels, but never below 1, so gaps do not vanish at small scales. At a
    // factor of 1.25 the width of 190 becomes 238 and the padding 15, which leaves 208 inside.
    const auto px = [&l](double units) { return std::max(1, qRound(units * l.factor)); };
    l.width = px(previewCardWidth);
    l.inner = l.width - 2 * px(previewCardPadding);
    l.badge = previewCardFont(scale.font(11), true);
    l.company = previewCardFont(scale.font(13), true);
    l.name = previewCardFont(scale.font(13), false);
    l.price = previewCardFont(scale.font(13), true);
    l.sku = previewCardFont(scale.font(12), false);
    l.sku.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    if (_showCompanyName) {
        l.companyHeight = QFontMetrics(l.company).height() + px(2);
    }
    if (_showProductName) {
        // The name is cut to two lines first and its height is measured on the cut text, so a
        // short name takes one line and a long one no more than two.
        l.nameText = ElidedLines::of(_row.productName, l.name, l.inner, 2);
        l.nameHeight = QFontMetrics(l.name)
                           .boundingRect(QRect(0, 0, l.inner, 1000), Qt::AlignHCenter, l.nameText)
                           .height() +
                       px(2);
    }
    if (_showPrice) {
        l.priceHeight = QFontMetrics(l.price).height() + px(2);
    }
    l.symbolHeight = px(_symbol.type() == BarcodeSymbol::Type::qrCode ? previewQrSize : previewBarsHeight);
    l.skuHeight = QFontMetrics(l.sku).height();
    // Adds up the same steps that paint() walks down: padding, badge, gap, text lines, gap,
    // symbol, gap, SKU, padding.
    l.height = 2 * px(previewCardPadding) + px(previewBadgeHeight) + px(previewCardGap) + l.companyHeight + l.nameHeight + l.priceHeight +
               px(previewCardGap) + l.symbolHeight + px(previewCardGap) + l.skuHeight;
    return l;
}

QSize BarcodeCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const Layout l = layout();
    return {l.width, l.height};
}

void BarcodeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const {
    const Layout l = layout();
    const auto px = [&l](double units) { return std::max(1, qRound(units * l.factor)); };
    // Only the corner comes from the view; the size is the card's own, so a larger cell does not
    // stretch it.
    const QRect card(option.rect.topLeft(), QSize(l.width, l.height));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::primarySoft(), 1));
    painter->setBrush(Qt::white);
    // Moving in by half a pixel puts the outline, 1 wide, on whole pixels, so it stays sharp and
    // inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));

    const int left = card.left() + px(previewCardPadding);
    int y = card.top() + px(previewCardPadding);

    // The sequence badge.
    const QString badgeText = sequenceText(_row.sequenceNumber);
    const int badgeWidth = QFontMetrics(l.badge).horizontalAdvance(badgeText) + px(20);
    const QRect badge(card.center().x() - badgeWidth / 2, y, badgeWidth, px(previewBadgeHeight));
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::primaryLight());
    painter->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    painter->setFont(l.badge);
    painter->setPen(AppTheme::primaryDark());
    painter->drawText(badge, Qt::AlignCenter, badgeText);
    y += px(previewBadgeHeight) + px(previewCardGap);

    // Draws one centred line and moves y below it. A height of 0 draws nothing and leaves y alone,
    // so the parts below a hidden line move up.
    const auto line = [&](const QFont& font, const QColor& colour, const QString& text, int height, int flags) {
        if (height <= 0) {
            return;
        }
        painter->setFont(font);
        painter->setPen(colour);
        // Wrapped text was already cut by layout(); eliding it again here would squeeze it into
        // one line.
        const QString shown = (flags & Qt::TextWordWrap) != 0
                                  ? text
                                  : QFontMetrics(font).elidedText(text, Qt::ElideRight, l.inner);
        painter->drawText(QRect(left, y, l.inner, height), Qt::AlignHCenter | Qt::AlignTop | flags, shown);
        y += height;
    };
    line(l.company, AppTheme::text(), _row.companyName, l.companyHeight, 0);
    line(l.name, AppTheme::text(), l.nameText, l.nameHeight, Qt::TextWordWrap);
    line(l.price, AppTheme::primaryDark(), MoneyText::shown(_row.price), l.priceHeight, 0);
    y += px(previewCardGap);

    const QRect symbolArea = _symbol.type() == BarcodeSymbol::Type::qrCode
                                 ? QRect(card.center().x() - px(previewQrSize) / 2, y, px(previewQrSize), px(previewQrSize))
                                 : QRect(card.center().x() - px(previewBarsWidth) / 2, y, px(previewBarsWidth), px(previewBarsHeight));
    // Smoothing would blur the edges of the bars and modules, so it is off while the symbol is
    // painted.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(symbolArea, Qt::white);
    // When the symbol cannot be painted, the fallback takes the same area with the barcode's
    // value, with smoothing on again.
    if (!_symbol.paint(*painter, symbolArea)) {
        painter->setRenderHint(QPainter::Antialiasing);
        BarcodeSymbol::paintFallback(*painter, symbolArea, _symbol.value());
    }
    // Moves on by the height that layout() reserved, whether the symbol or the fallback was
    // painted.
    y += l.symbolHeight + px(previewCardGap);

    line(l.sku, AppTheme::textMuted(), _row.sku, l.skuHeight, 0);
    painter->restore();
}
