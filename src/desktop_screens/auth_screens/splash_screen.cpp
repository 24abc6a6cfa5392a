/*
 * Shows the start page while it works out which screen comes next. The first show starts the
 * entrance animation and the decision side by side. The decision waits a moment, asks for an
 * update, loads the users and then leads to the registration, the login, or a home screen by way
 * of the PIN lock. Each wait may outlive the page, so the page is tested after a wait before it is
 * used again. An exception thrown once the users are being loaded is shown and ends at the login.
 */
#include "desktop_screens/auth_screens/splash_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/app_version.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/auth_screens/auth_timings.h"
#include "desktop_screens/auth_screens/home_landing.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"

#include <QCoroTimer>
#include <QDate>
#include <QDebug>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QRadialGradient>
#include <QVariantAnimation>

SplashScreen::SplashScreen(const SignInHolders& holders, QWidget* parent)
    : QWidget(parent)
    , _holders(holders)
    , _entrance(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SplashScreen"));
    // A subclass of QWidget does not paint a style sheet background by itself; without this
    // attribute the gradient would not appear.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#SplashScreen { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1,"
                       " stop:1 %2); }")
            .arg(AppTheme::primaryLight().name(), QColor(0xE0, 0xF7, 0xFA).name()));

    auto* page = new QVBoxLayout(this);
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);

    auto* logo = new QLabel(block);
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(Lang::translate(QStringLiteral("Vazurir POS")), block);
    title->setObjectName(QStringLiteral("splashTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new QLabel(Lang::translate(QStringLiteral("Desktop Point of Sale System")), block);
    subtitle->setProperty("role", "subtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    auto* ring = new ProgressRing(AppTheme::primary(), 30, block);
    auto* loading = new QLabel(Lang::translate(QStringLiteral("Loading...")), block);
    loading->setProperty("role", "muted");
    loading->setAlignment(Qt::AlignCenter);

    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addWidget(loading);

    auto* bottom = new QWidget(this);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    auto* version = new QLabel(Lang::translate(QStringLiteral("Version %1")).arg(AppVersion::text()), bottom);
    version->setObjectName(QStringLiteral("splashVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto* footer = new QLabel(QStringLiteral("© %1 %2 · %3")
                                  .arg(QDate::currentDate().year())
                                  .arg(Lang::translate(QStringLiteral("Vazurir POS")),
                                       Lang::translate(QStringLiteral("All rights reserved."))),
                              bottom);
    footer->setProperty("role", "caption");
    footer->setAlignment(Qt::AlignCenter);
    bottomColumn->addWidget(version, 0, Qt::AlignHCenter);
    bottomColumn->addWidget(footer);

    // An empty widget whose height the animation changes to move the block. It lies between the
    // two equal stretches together with the block, so it shifts the block without disturbing the
    // bottom lines.
    auto* topSpace = new QWidget(this);
    page->addStretch(1);
    page->addWidget(topSpace);
    page->addWidget(block);
    page->addStretch(1);
    page->addWidget(bottom);

    auto* blockFade = new QGraphicsOpacityEffect(block);
    auto* bottomFade = new QGraphicsOpacityEffect(bottom);
    block->setGraphicsEffect(blockFade);
    bottom->setGraphicsEffect(bottomFade);
    // Both parts start invisible, so nothing flashes up before the first step of the animation.
    blockFade->setOpacity(0);
    bottomFade->setOpacity(0);

    DesignScale::bind(this, [=](const DesignScale& scale) {
        // The glow is painted into the picture: a graphics effect inside the fading block would not
        // be drawn (effects do not nest).
        const int circle = scale.r(170);
        const int glow = scale.r(28);
        // The glow needs room on both sides of the circle: a circle of 170 and a glow of 28 give a
        // picture 226 wide.
        const int side = circle + 2 * glow;
        QPixmap badge(side, side);
        badge.fill(Qt::transparent);
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QRadialGradient halo(QPointF(side / 2.0, side / 2.0), side / 2.0);
        // The gradient's positions are shares of its radius. With 170 and 226 the circle's edge
        // lies at about 0.75, and the glow starts to fade 0.02 further in, so no gap shows around
        // the white disc painted over it.
        halo.setColorAt(circle / static_cast<double>(side) - 0.02, QColor(0x22, 0xD3, 0xEE, 120));
        halo.setColorAt(1.0, QColor(0x22, 0xD3, 0xEE, 0));
        painter.setBrush(halo);
        painter.drawEllipse(badge.rect());
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(glow, glow, circle, circle));
        // The logo takes 62 percent of the circle in whole pixels: 170 gives 105, drawn 60 from
        // the left and top of a picture 226 wide.
        const int picture = circle * 62 / 100;
        painter.drawPixmap((side - picture) / 2, (side - picture) / 2,
                           AppIcons::picture(QStringLiteral("logo"), QSize(picture, picture)));
        // Painting has to be finished before the label takes the picture.
        painter.end();
        logo->setPixmap(badge);
        column->setSpacing(scale.h(14));
        title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 800; color: %2;")
                                 .arg(scale.font(44))
                                 .arg(AppTheme::primaryDeep().name()));
        subtitle->setStyleSheet(QStringLiteral("font-size: %1px;").arg(scale.font(18)));
        version->setStyleSheet(
            QStringLiteral("background: #FFFFFF; border: 1px solid %1; border-radius: %2px;"
                           " padding: %3px %4px; color: %5; font-size: %6px; font-weight: 600;")
                .arg(AppTheme::primarySoft().name())
                .arg(scale.r(13))
                .arg(scale.h(4))
                .arg(scale.w(14))
                .arg(AppTheme::primaryDark().name())
                .arg(scale.font(12)));
        bottomColumn->setSpacing(scale.h(8));
        page->setContentsMargins(scale.w(24), scale.h(24), scale.w(24), scale.h(28));
    });

    // The block rises from a third of its height below its place while everything fades in.
    _entrance->setDuration(1500);
    _entrance->setStartValue(0.0);
    _entrance->setEndValue(1.0);
    // The animation itself runs evenly from 0 to 1, and the curves are applied here because the
    // fade and the rise need different ones. Halfway through, the opacity is 0.25 while only 0.125
    // of the rise is left: the block is nearly in place before it is fully visible.
    connect(_entrance, &QVariantAnimation::valueChanged, this, [=](const QVariant& value) {
        const double progress = value.toDouble();
        const double opacity = QEasingCurve(QEasingCurve::InQuad).valueForProgress(progress);
        const double rise = 1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress);
        blockFade->setOpacity(opacity);
        bottomFade->setOpacity(opacity);
        // The stretches above and below give up equal shares, so the block moves by half the
        // spacer's height, hence the factor 2. For a block 400 high the spacer starts at 240 and
        // the block 120 lower, which is 0.3 of its height.
        topSpace->setFixedHeight(static_cast<int>(2 * 0.3 * block->sizeHint().height() * rise));
    });
}

// Qt sends this event at every show, for example after the window was hidden. The flag keeps the
// animation and the decision to a single run.
void SplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started) {
        return;
    }
    _started = true;
    _entrance->start();
    DetachedTask::start(decide(), QStringLiteral("Start-up decision"));
}

// Picks the next screen, and sets _decided once a way has been chosen. When the page, the
// navigator or a needed holder is gone it ends without choosing.
QCoro::Task<void> SplashScreen::decide() {
    QPointer<SplashScreen> self(this);
    co_await QCoro::sleepFor(AuthTimings::splashWait);
    if (!self) {
        co_return;
    }
    if (!_holders.sync) {
        co_return;
    }
    qInfo().noquote() << "Update check called";
    const bool updating = co_await _holders.sync->checkForUpdate();
    if (!self) {
        co_return;
    }
    // A running update keeps the splash on screen: no other page is opened and the users are not
    // loaded.
    if (updating) {
        _decided = true;
        co_return;
    }
    AppNavigator* navigator = AppNavigator::of(this);
    if (!_holders.user || navigator == nullptr) {
        co_return;
    }
    // The navigator is held weakly as well, since it too can be destroyed during the waits below.
    QPointer<AppNavigator> pages(navigator);
    try {
        UserProvider& users = *_holders.user;
        // init has to finish first, as the questions about the owner and the current user below
        // rest on what it loads.
        co_await users.init();
        if (!self || !pages) {
            co_return;
        }
        if (!users.ownerExists()) {
            _decided = true;
            pages->pushReplacementNamed(AppRoutes::remoteRegister);
            co_return;
        }
        if (!users.currentUser()) {
            // With nobody signed in, the PIN entry gets the first try. It opens the home screen
            // itself when it returns true, so the login is opened only on false.
            const bool resumed = co_await PinLockScreen::tryPinOnlyEntry(this, _holders);
            if (!self || !pages) {
                co_return;
            }
            _decided = true;
            if (!resumed) {
                pages->pushReplacementNamed(AppRoutes::login);
            }
            co_return;
        }
        const HomeRoute home = HomeLanding::of(*users.currentUser(), users);
        // An empty route means there is no home screen for this user. With a refusal given,
        // HomeLanding turns the user away; without one the login opens.
        if (home.route.isEmpty()) {
            _decided = true;
            if (home.refusal) {
                co_await HomeLanding::turnAway(this, _holders.user, *home.refusal);
            } else {
                pages->pushReplacementNamed(AppRoutes::login);
            }
            co_return;
        }
        // The lock decides whether the PIN is asked before the home screen opens. The splash may
        // have been replaced by then, so self is tested before the flag is set.
        co_await PinLockScreen::route(this, _holders, home.route);
        if (self) {
            _decided = true;
        }
    } catch (const std::exception& error) {
        // The error can arrive after a wait, so both the page and the navigator are tested before
        // the message is shown and the login replaces the splash.
        if (self && pages) {
            _decided = true;
            AppNotifier::error(this,
                               Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
            pages->pushReplacementNamed(AppRoutes::login);
        }
    }
}
