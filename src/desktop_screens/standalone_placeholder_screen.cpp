/*
 * Shows a page that stands in for a screen: a bar with the logo, the title and one way out, over a
 * card with a badge and two lines of text. The constructor builds and connects the widgets once;
 * everything that depends on the window's scale, the badge's picture included, is set in the
 * function bound at the end.
 */
#include "desktop_screens/standalone_placeholder_screen.h"

#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/sign_out_flow.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

StandalonePlaceholderScreen::StandalonePlaceholderScreen(const QString& title, const QString& icon, Exit exit,
                                                         QWidget* parent)
    : QWidget(parent) {
    setProperty("surface", "page");
    // A QWidget subclass without its own paintEvent draws no style sheet background unless this is
    // set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("placeholderBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // Selected by object name, so that the border and background stay off the labels and the
    // button inside the bar.
    bar->setStyleSheet(QStringLiteral("#placeholderBar { background: #FFFFFF; border-bottom: 1px solid %1; }")
                           .arg(AppTheme::border().name()));
    auto* row = new QHBoxLayout(bar);
    auto* logo = new QLabel(bar);
    auto* heading = new QLabel(Lang::translate(title), bar);
    heading->setProperty("role", "heading");
    auto* leave = new QPushButton(bar);
    leave->setObjectName(exit == Exit::back ? QStringLiteral("backButton") : QStringLiteral("logoutButton"));
    leave->setCursor(Qt::PointingHandCursor);
    if (exit == Exit::back) {
        leave->setText(Lang::translate(QStringLiteral("Back")));
        leave->setIcon(AppIcons::icon(QStringLiteral("chevron_right"), AppTheme::text()));
        // The navigator is looked up at the click, because the screen need not be inside one while
        // it is being constructed.
        connect(leave, &QPushButton::clicked, this, [this] {
            if (AppNavigator* navigator = AppNavigator::of(this)) {
                navigator->pop();
            }
        });
    } else {
        leave->setText(Lang::translate(QStringLiteral("Logout")));
        leave->setIcon(AppIcons::icon(QStringLiteral("logout"), AppTheme::danger()));
        connect(leave, &QPushButton::clicked, this, [this] {
            if (AppProviders* providers = AppProviders::current()) {
                // No shift holder is passed, so the sign-out closes no shift and goes straight to
                // the logout.
                SignOutFlow::start(this, providers->user());
            }
        });
    }
    row->addWidget(logo);
    row->addWidget(heading);
    row->addStretch();
    row->addWidget(leave);
    column->addWidget(bar);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("notAvailableCard"));
    card->setProperty("role", "card");
    auto* cardColumn = new QVBoxLayout(card);
    auto* badge = new QLabel(card);
    badge->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(Lang::translate(QStringLiteral("This screen is not available yet.")), card);
    text->setObjectName(QStringLiteral("notAvailableText"));
    text->setProperty("role", "heading");
    text->setAlignment(Qt::AlignCenter);
    auto* line =
        new QLabel(Lang::translate(QStringLiteral("It comes with a later version of the program.")), card);
    line->setProperty("role", "muted");
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    // This stretch and the one after the texts share the spare height, which keeps the badge and
    // texts in the middle of the card.
    cardColumn->addStretch();
    cardColumn->addWidget(badge);
    cardColumn->addWidget(text);
    cardColumn->addWidget(line);
    cardColumn->addStretch();
    auto* body = new QVBoxLayout;
    body->addWidget(card, 1);
    column->addLayout(body, 1);

    // Captured by copy, for the function can run after the constructor has returned: the icon's
    // name is copied although it came as a reference, and the widgets and layouts live as long as
    // the screen that owns them.
    DesignScale::bind(this, [=](const DesignScale& scale) {
        bar->setFixedHeight(scale.h(72));
        row->setContentsMargins(scale.w(24), 0, scale.w(24), 0);
        row->setSpacing(scale.w(16));
        logo->setPixmap(AppIcons::picture(QStringLiteral("logo_wordmark"), QSize(scale.w(130), scale.h(44))));
        leave->setIconSize(QSize(scale.r(18), scale.r(18)));
        body->setContentsMargins(scale.w(28), scale.h(28), scale.w(28), scale.h(28));
        cardColumn->setSpacing(scale.h(12));
        const int size = scale.r(88);
        QPixmap picture(size, size);
        // A new pixmap's content is undefined; without the fill the corners around the circle
        // could show anything.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::primaryLight());
        painter.drawEllipse(picture.rect());
        // The glyph takes 45 percent of the circle, rounded down, and is centred: a size of 88
        // gives a glyph of 39, drawn 24 from the left and the top.
        const int glyph = size * 45 / 100;
        painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2,
                           AppIcons::pixmap(icon, AppTheme::primary(), glyph));
        // The painting is ended before the label takes the picture, so that it is not copied while
        // a painter is still active on it.
        painter.end();
        badge->setPixmap(picture);
    });
}
