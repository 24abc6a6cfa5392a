/*
 * Works out the margin between two typed amounts and shows it with a percentage badge and a loss
 * warning. The calculation is static and needs no widget: figures turns the texts into a Figures
 * value, and display writes that value into the labels and keeps a copy for shown. Colour, arrow
 * and warning all hang on the sign of the percentage.
 */
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"

#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QColor gainColour(0x00, 0xC8, 0x53);
const QColor lossColour(0xEF, 0x44, 0x44);
} // namespace

Money MarginPreview::typedAmount(const QString& text) {
    return Money::parse(text).value_or(Money());
}

// A load of 1000 and a sale of 1050 give a margin of 50 and 5 percent.
MarginPreview::Figures MarginPreview::figures(const QString& loadText, const QString& saleText) {
    Figures figures;
    figures.load = typedAmount(loadText);
    figures.sale = typedAmount(saleText);
    figures.margin = figures.sale - figures.load;
    // Requiring a positive load also keeps the ratio below from dividing by zero. The margin is
    // computed regardless, but amountText shows it only when known is set.
    figures.known = figures.load.isPositive() && figures.sale.isPositive();
    figures.percent = figures.known ? figures.margin.ratioTo(figures.load) * 100.0 : 0.0;
    return figures;
}

QString MarginPreview::Figures::amountText() const {
    return known ? margin.toString(0) : QStringLiteral("0");
}

QString MarginPreview::Figures::percentText() const {
    // Rounds to whole tenths, halves away from zero: 12.25 becomes 123 tenths and reads "12.3%".
    const double tenths = std::round(percent * 10.0);
    // A tiny loss such as -0.04 rounds to negative zero, which equals 0.0 and is replaced by plain
    // zero, so that no "-0.0%" appears.
    return QString::number(tenths == 0.0 ? 0.0 : tenths / 10.0, 'f', 1) + QLatin1Char('%');
}

MarginPreview::MarginPreview(QWidget* parent)
    : QFrame(parent)
    , _amount(new QLabel(this))
    , _badge(new QFrame(this))
    , _trend(new QLabel(_badge))
    , _percent(new QLabel(_badge))
    , _warning(new QWidget(this)) {
    // The style sheet below selects by this name, which keeps the border and ground off the child
    // widgets.
    setObjectName(QStringLiteral("marginPreview"));
    const DesignScale& scale = DesignScale::instance();
    setStyleSheet(QStringLiteral("#marginPreview { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: %1px; }")
                      .arg(scale.r(12)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(16), scale.h(12), scale.w(16), scale.h(12));
    column->setSpacing(scale.h(8));

    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Calculated Margin"), this);
    caption->setProperty("role", "caption");
    _amount->setObjectName(QStringLiteral("marginAmount"));
    _amount->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(20)));
    texts->addWidget(caption);
    texts->addWidget(_amount);
    _badge->setObjectName(QStringLiteral("marginBadge"));
    auto* badgeRow = new QHBoxLayout(_badge);
    badgeRow->setContentsMargins(scale.w(10), scale.h(4), scale.w(10), scale.h(4));
    badgeRow->setSpacing(scale.w(4));
    _percent->setObjectName(QStringLiteral("marginPercent"));
    badgeRow->addWidget(_trend);
    badgeRow->addWidget(_percent);
    row->addLayout(texts, 1);
    row->addWidget(_badge, 0, Qt::AlignVCenter);
    column->addLayout(row);

    _warning->setObjectName(QStringLiteral("marginWarning"));
    auto* warningRow = new QHBoxLayout(_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(_warning);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), lossColour, scale.r(16)));
    auto* text = new QLabel(QStringLiteral("Warning: Sale price is lower than load amount."), _warning);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(lossColour.name()));
    warningRow->addWidget(icon);
    warningRow->addWidget(text, 1);
    column->addWidget(_warning);

    // Starts from empty figures: "0", "0.0%", the gain colour and no warning.
    display(Figures());
}

void MarginPreview::display(const Figures& figures) {
    _figures = figures;
    const DesignScale& scale = DesignScale::instance();
    // The sign is taken from the unrounded percentage. A load of 10000 and a sale of 9996 give
    // -0.04, which reads "0.0%" but still counts as a loss. While the margin is not known the
    // percentage is 0, which counts as a gain.
    const bool loss = figures.percent < 0;
    const QColor colour = loss ? lossColour : gainColour;
    _amount->setText(MoneyText::shownAround(figures.amountText()));
    _percent->setText(figures.percentText());
    _percent->setStyleSheet(QStringLiteral("color: #FFFFFF; font-weight: 700;"));
    _badge->setStyleSheet(QStringLiteral("#marginBadge { background: %1; border-radius: %2px; }")
                              .arg(colour.name())
                              .arg(scale.r(12)));
    const QString trend = loss ? QStringLiteral("trending_down") : QStringLiteral("trending_up");
    // The object name changes with the direction, so the arrow on show can be told from the name.
    _trend->setObjectName(trend);
    _trend->setPixmap(AppIcons::pixmap(trend, Qt::white, scale.r(16)));
    _warning->setVisible(loss);
}
