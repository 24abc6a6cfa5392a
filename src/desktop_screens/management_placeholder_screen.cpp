/*
 * Lays one centred card into the body of a ManagementPage. The constructor creates the widgets
 * with their translated texts, while the badge picture and the card's measures are set only in the
 * callback handed to DesignScale::bind.
 */
#include "desktop_screens/management_placeholder_screen.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The icon takes 45 % of the badge, in whole pixels: a size of 88 gives a glyph of 39, drawn at
// (88 - 39) / 2 = 24 from the left and the top.
QPixmap iconBadge(const QString& icon, int size) {
    QPixmap badge(size, size);
    // A new pixmap starts with undefined pixels; without this fill the corners outside the circle
    // would show them.
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::primaryLight());
    painter.drawEllipse(badge.rect());
    const int glyph = size * 45 / 100;
    painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2,
                       AppIcons::pixmap(icon, AppTheme::primary(), glyph));
    return badge;
}

} // namespace

ManagementPlaceholderScreen::ManagementPlaceholderScreen(const QString& sideMenuLabel, const QString& title,
                                                         const QString& icon, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title is translated here, whereas the side menu label is passed on as it came.
    auto* page = new ManagementPage(sideMenuLabel, Lang::translate(title), QString(), this);
    layout->addWidget(page);

    // Made without a parent: adding it to the page body's layout gives it one.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("notAvailableCard"));
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    auto* badge = new QLabel(card);
    badge->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(Lang::translate(QStringLiteral("This screen is not available yet.")), card);
    heading->setObjectName(QStringLiteral("notAvailableText"));
    heading->setProperty("role", "heading");
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    auto* line =
        new QLabel(Lang::translate(QStringLiteral("It comes with a later version of the program. Use the "
                                                  "menu on the left to open another module.")),
                   card);
    line->setProperty("role", "muted");
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addStretch();
    column->addWidget(badge);
    column->addWidget(heading);
    column->addWidget(line);
    column->addStretch();
    page->body()->addWidget(card, 1);

    // The capture is by value, so the callback holds its own copy of the icon name and of the
    // widget pointers and does not depend on the constructor's locals.
    DesignScale::bind(card, [=](const DesignScale& scale) {
        badge->setPixmap(iconBadge(icon, scale.r(88)));
        column->setContentsMargins(scale.w(40), scale.h(48), scale.w(40), scale.h(48));
        column->setSpacing(scale.h(12));
        card->setMinimumHeight(scale.h(420));
        page->body()->setSpacing(scale.h(18));
    });
}
