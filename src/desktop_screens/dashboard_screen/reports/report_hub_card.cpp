/*
 * Builds the two clickable surfaces of the reports hub, an upright report card and a wide gradient
 * banner. Both start in the private constructor, which stores the open callback and sets the
 * cursor and focus policy; each then adds its own layout, labels and style sheet. Sizes and
 * pixmaps are set in a DesignScale callback, apart from the layout. A left click released inside
 * the frame runs the stored callback.
 */
#include "desktop_screens/dashboard_screen/reports/report_hub_card.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/dashboard_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Plain text is set before the text itself, so a title holding "<" or "&" is shown literally and
// never parsed as markup. The label has no parent until a layout takes it.
QLabel* hubLabel(const QString& text, const QString& style, bool wrap = false) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(style);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

ReportHubCard::ReportHubCard(std::function<void()> open)
    : _open(std::move(open)) {
    setCursor(Qt::PointingHandCursor);
    // A control: a click on it takes the focus as a button's does.
    setFocusPolicy(Qt::ClickFocus);
}

// The private constructor takes no parent, so the parent is set in the body.
ReportHubCard::ReportHubCard(const QString& objectName, const QString& title, const QString& description,
                             const QString& icon, const QColor& colour, std::function<void()> open,
                             QWidget* parent)
    : ReportHubCard(std::move(open)) {
    setParent(parent);
    setObjectName(objectName);
    // QLabel is itself a QFrame, so the rule names the card's id; a bare QFrame rule would draw
    // this border around every label inside. The object name must therefore be usable as a style
    // sheet id.
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E2E8F0; border-radius: 12px; } "
                       "QFrame#%1:hover { border-color: %2; }")
            .arg(objectName, colour.name()));
    auto* column = new QVBoxLayout(this);
    auto* square = new QLabel;
    column->addWidget(square);
    column->addWidget(
        hubLabel(title, QStringLiteral("font-weight: 700; color: %1;").arg(AppTheme::text().name())));
    auto* line = hubLabel(description, QStringLiteral("color: %1;").arg(AppTheme::textMuted().name()), true);
    // The stretch gives spare height to the description, which keeps the "Open" row at the bottom
    // of a taller card.
    column->addWidget(line, 1);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(hubLabel(Lang::translate(QStringLiteral("Open")),
                                QStringLiteral("color: %1; font-weight: 600;").arg(colour.name())));
    auto* arrow = new QLabel;
    openRow->addWidget(arrow);
    openRow->addStretch();
    column->addLayout(openRow);
    DesignScale::bind(this, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(16), scale.h(14), scale.w(16), scale.h(14));
        column->setSpacing(scale.h(6));
        square->setPixmap(DashboardCards::tintedIcon(icon, colour, scale.r(36), scale.r(36) / 4.0));
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), colour, scale.r(16)));
    });
}

// The banner is returned without a parent, so the caller must place it in a layout or delete it.
ReportHubCard* ReportHubCard::banner(const QString& title, const QString& line, const QString& action,
                                     std::function<void()> open) {
    auto* banner = new ReportHubCard(std::move(open));
    banner->setObjectName(QStringLiteral("reportBuilderBanner"));
    banner->setStyleSheet(
        QStringLiteral("QFrame#reportBuilderBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 %1, stop:1 %2); border-radius: 14px; } QLabel { color: white; }")
            .arg(AppTheme::primaryDeep().name(), AppTheme::primary().name()));
    auto* row = new QHBoxLayout(banner);
    auto* texts = new QVBoxLayout;
    // No colour is set here, so the white of the banner's QLabel rule applies.
    texts->addWidget(hubLabel(title, QStringLiteral("font-weight: 700; font-size: 18px;")));
    texts->addWidget(hubLabel(line, QString(), true));
    row->addLayout(texts, 1);
    row->addWidget(hubLabel(action, QStringLiteral("font-weight: 700;")));
    auto* arrow = new QLabel;
    row->addWidget(arrow);
    DesignScale::bind(banner, [=](const DesignScale& scale) {
        row->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
        row->setSpacing(scale.w(12));
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), Qt::white, scale.r(20)));
    });
    return banner;
}

// Qt sends the release to the widget that took the press, even outside it, so the rect test lets a
// user cancel by dragging away. An empty callback is skipped, since calling it would throw.
void ReportHubCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _open) {
        _open();
    }
}
