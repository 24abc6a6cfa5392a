/*
 * Paints a decorative panel from the widget's current size at every paint event, keeping no
 * picture between them. paintEvent() goes from back to front and from top to bottom: gradient,
 * circles, mock, title, subtitle, chips, with each text block placed below the one before. It
 * measures in units of a 720 x 1024 design, while paintMock() uses fixed canvas coordinates and
 * leaves the scaling to the painter's transform. The small helpers set their own pen and brush and
 * leave them changed for whatever is drawn next.
 */
#include "core/widgets/auth_illustration.h"

#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
void drawCircle(QPainter& painter, QPointF centre, qreal diameter, qreal opacity) {
    QColor white(Qt::white);
    white.setAlphaF(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// The shadow is the same shape moved down by 6, painted first so that the white card covers all
// but its lower edge.
void drawCard(QPainter& painter, const QRectF& card) {
    QColor shadow(0, 0, 0, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(card.translated(0, 6), 18, 18);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 18, 18);
}

void drawLine(QPainter& painter, qreal x, qreal y, qreal width) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::border());
    // The corner radius is half the height of 9, which gives the bar fully round ends.
    painter.drawRoundedRect(QRectF(x, y, width, 9), 4.5, 4.5);
}
} // namespace

AuthIllustration::AuthIllustration(const QString& title, const QString& subtitle, const QStringList& chips,
                                   QWidget* parent)
    : QWidget(parent)
    , _title(title)
    , _subtitle(subtitle)
    , _chips(chips) {
    setMinimumSize(200, 200);
}

void AuthIllustration::paintMock(QPainter& painter, const QRectF& area) const {
    // The mock is drawn on a 460 x 340 canvas and scaled down to fit.
    const qreal scale = std::min(area.width() / 460.0, area.height() / 340.0);
    painter.save();
    // Puts the canvas centre (230, 170) on the centre of the area. The scale may also exceed 1: a
    // 720 x 1024 widget gives an area of 576 x 430, and the smaller ratio, 576 / 460, enlarges the
    // mock about 1.25 times.
    painter.translate(area.center().x() - 230 * scale, area.center().y() - 170 * scale);
    painter.scale(scale, scale);

    // Chart card, tilted, lower left.
    painter.save();
    painter.translate(40, 120);
    // rotate() takes degrees, so 0.06 radians becomes about 3.4 degrees clockwise. Coming after
    // translate(), it turns the card about its own top left corner.
    painter.rotate(0.06 * 180.0 / M_PI);
    drawCard(painter, QRectF(0, 0, 240, 190));
    painter.drawPixmap(QPointF(20, 18), AppIcons::pixmap(QStringLiteral("trending_up"), AppTheme::success(), 28));
    drawLine(painter, 58, 22, 110);
    drawLine(painter, 58, 38, 70);
    const qreal heights[] = {26, 44, 34, 58, 40};
    for (int i = 0; i < 5; ++i) {
        // Bars stand on y = 170 and grow upwards: the value 58 gives a height of 98.6, from 71.4
        // down to 170. The gradient is made anew for each bar so that it spans that bar's own
        // height.
        QLinearGradient bar(0, 170 - heights[i] * 1.7, 0, 170);
        bar.setColorAt(0, AppTheme::primaryBright());
        bar.setColorAt(1, AppTheme::primary());
        painter.setBrush(bar);
        // The bars have no outline because drawLine() left the painter without a pen. They start
        // 40 apart from x = 28, so the last ends at 212 and leaves the same 28 on the right of the
        // 240 wide card.
        painter.drawRoundedRect(QRectF(28 + i * 40, 170 - heights[i] * 1.7, 24, heights[i] * 1.7), 6, 6);
    }
    painter.restore();

    // Receipt card, tilted the other way, upper right.
    painter.save();
    painter.translate(250, 10);
    painter.rotate(-0.05 * 180.0 / M_PI);
    drawCard(painter, QRectF(0, 0, 180, 210));
    painter.drawPixmap(QPointF(18, 16), AppIcons::pixmap(QStringLiteral("pos"), AppTheme::primary(), 28));
    drawLine(painter, 56, 22, 96);
    for (int row = 0; row < 4; ++row) {
        // The rows lie at y = 64, 86, 108 and 130, in alternating lengths like lines of text, and
        // end above the dashed line at 160.
        drawLine(painter, 18, 64 + row * 22, row % 2 == 0 ? 144 : 110);
    }
    painter.setPen(QPen(AppTheme::border(), 2, Qt::DashLine));
    painter.drawLine(QPointF(18, 160), QPointF(162, 160));
    QFont bold = painter.font();
    bold.setBold(true);
    bold.setPixelSize(15);
    painter.setFont(bold);
    painter.setPen(AppTheme::text());
    painter.drawText(QRectF(18, 170, 144, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOTAL"));
    painter.setPen(AppTheme::primaryDark());
    // Shares its rectangle with the label and is aligned to the other edge, so the amount grows
    // leftwards and keeps its right margin.
    painter.drawText(QRectF(18, 170, 144, 24), Qt::AlignRight | Qt::AlignVCenter,
                     MoneyText::shownAround(QStringLiteral("1,250")));
    // Also brings back the font and pen from before the card, not just the untilted coordinates.
    painter.restore();

    // Three round badges.
    const std::pair<QPointF, QString> badges[] = {{QPointF(22, 60), QStringLiteral("qr")},
                                                  {QPointF(420, 260), QStringLiteral("cart")},
                                                  {QPointF(200, 318), QStringLiteral("payments")}};
    // Drawn after both cards so that the badges lie over them. Half of the 28 pixel icon is taken
    // off the centre to place it in the middle of the circle.
    for (const auto& [centre, icon] : badges) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 35));
        painter.drawEllipse(centre + QPointF(0, 4), 28, 28);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, 28, 28);
        painter.drawPixmap(centre - QPointF(14, 14), AppIcons::pixmap(icon, AppTheme::primary(), 28));
    }
    painter.restore();
}

void AuthIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The smaller ratio wins, so the design fits both ways: 1 at 720 x 1024, but 0.5 at 360 x
    // 1024.
    const qreal unit = std::min(area.width() / 720.0, area.height() / 1024.0);

    QLinearGradient background(area.topLeft(), area.bottomRight());
    background.setColorAt(0, QColor(0x67, 0xE8, 0xF9));
    background.setColorAt(0.5, QColor(0x06, 0xB6, 0xD4));
    background.setColorAt(1, AppTheme::primaryDark());
    painter.fillRect(area, background);

    drawCircle(painter, area.topLeft() + QPointF(40, 50) * unit, 230 * unit, 0.10);
    drawCircle(painter, area.bottomRight() - QPointF(40, 60) * unit, 280 * unit, 0.08);
    drawCircle(painter, QPointF(area.right() - 90 * unit, area.top() + 110 * unit), 80 * unit, 0.12);
    drawCircle(painter, QPointF(area.left() + 90 * unit, area.bottom() - 120 * unit), 60 * unit, 0.12);

    // At 720 x 1024 the blocks stack like this: mock from y = 123 to 553, title 593 to 653,
    // subtitle 663 to 753, chips 773 to 813.
    const qreal margin = area.width() * 0.1;
    const QRectF mockArea(area.left() + margin, area.top() + area.height() * 0.12, area.width() - 2 * margin,
                          area.height() * 0.42);
    paintMock(painter, mockArea);

    QFont titleFont = font();
    titleFont.setBold(true);
    // The fonts have a lower limit, the areas around them don't. At a unit of 0.5 the title gets
    // 17 pixels, while the subtitle would get 9 and is held at 12, and the chips would get 7 and
    // are held at 11.
    titleFont.setPixelSize(std::max(16, static_cast<int>(34 * unit)));
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    const QRectF titleArea(area.left() + margin, mockArea.bottom() + 40 * unit, area.width() - 2 * margin, 60 * unit);
    painter.drawText(titleArea, Qt::AlignCenter | Qt::TextWordWrap, _title);

    QFont subtitleFont = font();
    subtitleFont.setPixelSize(std::max(12, static_cast<int>(18 * unit)));
    painter.setFont(subtitleFont);
    QColor soft(Qt::white);
    soft.setAlphaF(0.85);
    painter.setPen(soft);
    const QRectF subtitleArea(titleArea.left(), titleArea.bottom() + 10 * unit, titleArea.width(), 90 * unit);
    painter.drawText(subtitleArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _subtitle);

    // Feature chips, centred in one row.
    const QStringList icons{QStringLiteral("inventory"), QStringLiteral("report"), QStringLiteral("receipt")};
    QFont chipFont = font();
    chipFont.setPixelSize(std::max(11, static_cast<int>(15 * unit)));
    chipFont.setBold(true);
    painter.setFont(chipFont);
    const QFontMetricsF metrics(chipFont);
    const qreal chipHeight = 40 * unit;
    const qreal iconSize = 20 * unit;
    qreal total = 0;
    QList<qreal> widths;
    for (const QString& chip : _chips) {
        // The 44 units are 16 before the icon, 6 between icon and text and 22 after the text; the
        // drawing below uses the same split, so change them together.
        widths.append(metrics.horizontalAdvance(chip) + iconSize + 44 * unit);
        total += widths.last();
    }
    // There is one gap fewer than there are chips: three chips add 28 units. The lower limit keeps
    // an empty list from adding a negative gap.
    total += 14 * unit * std::max<qsizetype>(0, _chips.size() - 1);
    // The row is centred as a whole and never wraps, so longer texts widen it equally to both
    // sides.
    qreal x = area.center().x() - total / 2;
    const qreal y = subtitleArea.bottom() + 20 * unit;
    for (int i = 0; i < _chips.size(); ++i) {
        QColor pill(Qt::white);
        pill.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pill);
        painter.drawRoundedRect(QRectF(x, y, widths.at(i), chipHeight), chipHeight / 2, chipHeight / 2);
        // Icons go by position, whatever the chip says; from the fourth chip on, "check" is used.
        painter.drawPixmap(QPointF(x + 16 * unit, y + (chipHeight - iconSize) / 2),
                           AppIcons::pixmap(icons.value(i, QStringLiteral("check")), Qt::white,
                                            static_cast<int>(iconSize)));
        painter.setPen(Qt::white);
        // The text box is 14 units wider than the measured text, so rounding doesn't clip the last
        // letter.
        painter.drawText(QRectF(x + 22 * unit + iconSize, y, widths.at(i) - iconSize - 30 * unit, chipHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, _chips.at(i));
        x += widths.at(i) + 14 * unit;
    }
}
