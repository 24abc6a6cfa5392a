/*
 * Stands between a signed-in session and its target screen until the PIN, or in some cases the
 * account's password, is confirmed. The static entries load the settings and decide whether the
 * lock is needed; the pad then feeds verify(), which leads through openTarget() to the target
 * route. Too many wrong PINs, or a session without a token while the server answers, swap the pad
 * for the password prompt and checkPassword(). The count of attempts lives in the settings
 * provider, so it outlasts this widget. After each wait the coroutines test guarded pointers
 * before they go on.
 */
#include "desktop_screens/auth_screens/pin_lock_screen.h"

#include "core/localization/app_language.h"
#include "core/network/server_probe.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/pin_pad.h"
#include "core/widgets/pin_pad_controller.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/auth_screens/home_landing.h"
#include "desktop_screens/auth_screens/password_prompt.h"
#include "models/settings.h"
#include "providers/session_password.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double pinCardWidth = 420;

// A PIN of blanks only counts as no PIN for the lock.
bool pinIsSet(const SettingsProvider& settings) {
    return settings.settings() && settings.settings()->posPin &&
           !settings.settings()->posPin->trimmed().isEmpty();
}

// How often the wait on the pad is brought up to date.
constexpr int waitTickMs = 250;

// Character for character, without trimming; an absent or empty stored PIN matches nothing.
bool pinMatches(const SettingsProvider& settings, const QString& pin) {
    if (!settings.settings() || !settings.settings()->posPin) {
        return false;
    }
    const QString& stored = *settings.settings()->posPin;
    return !stored.isEmpty() && stored == pin;
}

} // namespace

PinLockScreen::PinLockScreen(const SignInHolders& holders, const QString& targetRoute, QWidget* parent)
    : QWidget(parent)
    , _holders(holders)
    , _targetRoute(targetRoute)
    , _padController(new PinPadController(this)) {
    setObjectName(QStringLiteral("PinLockScreen"));
    setProperty("surface", "page");
    setAttribute(Qt::WA_StyledBackground, true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* canvas = new QWidget;
    scroll->setWidget(canvas);
    auto* centring = new QHBoxLayout(canvas);
    centring->addStretch();

    auto* card = new QFrame(canvas);
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    auto* cardColumn = new QVBoxLayout;
    cardColumn->addStretch();
    cardColumn->addWidget(card);
    cardColumn->addStretch();
    centring->addLayout(cardColumn);
    centring->addStretch();

    auto* lockIcon = new QLabel(card);
    lockIcon->setAlignment(Qt::AlignCenter);
    lockIcon->setObjectName(QStringLiteral("pinLockIcon"));
    auto* title = new QLabel(Lang::translate(QStringLiteral("Enter your PIN")), card);
    title->setProperty("role", "heading");
    title->setAlignment(Qt::AlignCenter);

    UserProvider* users = _holders.user;
    QString line = Lang::translate(QStringLiteral("Enter your POS PIN to continue"));
    if (users && users->currentUser() && !users->currentUser()->email.isEmpty()) {
        line = Lang::translate(QStringLiteral("Signed in as %1")).arg(users->currentUser()->email);
    }
    auto* subtitle = new QLabel(line, card);
    _subtitle = subtitle;
    subtitle->setObjectName(QStringLiteral("pinLockLine"));
    // The address comes from the server: shown as it is, never as markup.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setProperty("role", "subtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);

    // The pad takes four digits. Its controller is kept apart so that verify() can empty the pad
    // after a refused PIN.
    _pad = new PinPad(4, _padController, card);
    _password = new PasswordPrompt(card);
    // Shares the card with the pad but starts hidden; askPassword() shows it in the pad's place.
    _password->hide();
    _ring = new ProgressRing(AppTheme::primary(), 22, card);
    _ring->setObjectName(QStringLiteral("pinLockProgress"));
    auto* ringRow = new QHBoxLayout;
    ringRow->addStretch();
    ringRow->addWidget(_ring);
    ringRow->addStretch();
    _ring->setVisible(false);

    _helpButton = new QPushButton(Lang::translate(QStringLiteral("Lost your PIN?")), card);
    _helpButton->setObjectName(QStringLiteral("lostPinButton"));
    _helpButton->setProperty("variant", "text");
    _helpButton->setCursor(Qt::PointingHandCursor);
    _switchButton = new QPushButton(Lang::translate(QStringLiteral("Switch account")), card);
    _switchButton->setObjectName(QStringLiteral("switchAccountButton"));
    _switchButton->setProperty("variant", "text");
    _switchButton->setCursor(Qt::PointingHandCursor);
    _switchButton->setIcon(AppIcons::icon(QStringLiteral("logout"), AppTheme::primary()));
    auto* actions = new QHBoxLayout;
    actions->addWidget(_helpButton);
    actions->addStretch();
    actions->addWidget(_switchButton);

    column->addWidget(lockIcon);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(_pad, 0, Qt::AlignHCenter);
    column->addWidget(_password);
    column->addLayout(ringRow);
    column->addLayout(actions);

    // Captures the local pointers by value, because the callback runs again after the constructor
    // has returned, whenever the scale changes.
    DesignScale::bind(this, [=](const DesignScale& scale) {
        card->setFixedWidth(scale.w(pinCardWidth));
        column->setContentsMargins(scale.w(32), scale.h(32), scale.w(24), scale.h(20));
        column->setSpacing(scale.h(14));
        centring->setContentsMargins(scale.w(24), scale.h(24), scale.w(24), scale.h(24));
        // The badge is drawn anew for each scale so that it stays sharp. A circle of 76 pixels
        // gets a glyph of 38, placed (76 - 38) / 2 = 19 pixels in from the left and top.
        const int circle = scale.r(76);
        QPixmap badge(circle, circle);
        badge.fill(Qt::transparent);
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::primaryLight());
        painter.drawEllipse(badge.rect());
        const int glyph = circle / 2;
        painter.drawPixmap((circle - glyph) / 2, (circle - glyph) / 2,
                           AppIcons::pixmap(QStringLiteral("lock"), AppTheme::primary(), glyph));
        // The painter has to let go of the pixmap before the label takes it.
        painter.end();
        lockIcon->setPixmap(badge);
    });

    connect(_pad, &PinPad::completed, this,
            [this](const QString& pin) { DetachedTask::start(verify(pin), QStringLiteral("PIN check")); });
    _waitTicker = new QTimer(this);
    _waitTicker->setInterval(waitTickMs);
    connect(_waitTicker, &QTimer::timeout, this, &PinLockScreen::showWait);
    // A wait begun before the lock was (re)opened goes on, also from an earlier run.
    showWait();
    // The demand for a password is kept with the attempts, so closing and reopening the lock does
    // not bring the pad back.
    if (PinAttempts* attempts = _holders.settings ? &_holders.settings->pinAttempts() : nullptr;
        attempts && attempts->needsPassword()) {
        askPassword(PasswordReason::tooManyPins);
    }
    connect(_password, &PasswordPrompt::submitted, this, [this](const QString& password) {
        DetachedTask::start(checkPassword(password), QStringLiteral("Password check"));
    });
    connect(_helpButton, &QPushButton::clicked, this, &PinLockScreen::pinHelp);
    connect(_switchButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(signOut(), QStringLiteral("Switch account")); });
}

// The holders and the route name are taken by value: the coroutine outlives the call, and
// references to a caller's temporaries would dangle after the first wait.
QCoro::Task<void> PinLockScreen::route(QWidget* context, SignInHolders holders, QString routeName) {
    QPointer<QWidget> caller(context);
    QPointer<SettingsProvider> settings = holders.settings;
    if (!settings) {
        co_return;
    }
    settings->init();
    // Awaited before the PIN is looked at, since the choice between the lock and the target
    // depends on the loaded settings.
    co_await settings->loadSettings(true);
    if (!caller || !settings) {
        co_return;
    }
    // Looked up after the wait, from a caller known to be alive, so no navigator pointer is
    // carried across the suspension.
    AppNavigator* navigator = AppNavigator::of(caller);
    if (navigator == nullptr) {
        co_return;
    }
    if (pinIsSet(*settings)) {
        // Replaces the calling screen, so going back does not lead to it. The lock remembers the
        // route and opens it once it is satisfied.
        navigator->pushReplacement(new PinLockScreen(holders, routeName));
    } else {
        navigator->pushReplacementNamed(routeName);
    }
}

// Answers true once a restored session has been passed to route(), and false when the caller
// should keep its form: without a PIN, a session to restore or a screen to land on.
QCoro::Task<bool> PinLockScreen::tryPinOnlyEntry(QWidget* context, SignInHolders holders) {
    QPointer<QWidget> caller(context);
    QPointer<SettingsProvider> settings = holders.settings;
    QPointer<UserProvider> users = holders.user;
    if (!users || !settings) {
        co_return false;
    }
    settings->init();
    co_await settings->loadSettings(true);
    // The PIN comes before the session: with none set there would be nothing to ask for, so the
    // remembered user is not restored and has to sign in by the form.
    if (!settings || !pinIsSet(*settings) || !users) {
        co_return false;
    }
    const bool restored = co_await users->restoreLocalSessionForPin();
    if (!restored || !caller || !users || !users->currentUser()) {
        co_return false;
    }
    // The role and the permissions are read from the restored session, so this has to follow the
    // restore.
    const HomeRoute home = HomeLanding::of(*users->currentUser(), *users);
    if (home.route.isEmpty()) {
        if (home.refusal) {
            // Nowhere to land: no PIN brings this account back; the sign-in form tells why.
            co_await users->logoutSwitchAccount();
        }
        co_return false;
    }
    co_await route(caller, holders, home.route);
    co_return true;
}

// Shows the seconds left and keeps itself going: the first call during a wait starts the ticker,
// and the call that finds no time left stops it and clears the text. It is harmless to call when
// nothing waits. With a tick of 250 ms the shown second lags by about a quarter of a second at
// most.
void PinLockScreen::showWait() {
    PinAttempts* attempts = _holders.settings ? &_holders.settings->pinAttempts() : nullptr;
    const int seconds = attempts ? attempts->remainingWaitSeconds() : 0;
    if (seconds > 0) {
        _pad->setWaitText(
            Lang::translate(QStringLiteral("Too many wrong PINs. Try again in %1 s.")).arg(seconds));
        if (!_waitTicker->isActive()) {
            _waitTicker->start();
        }
        return;
    }
    _waitTicker->stop();
    _pad->setWaitText(QString());
}

bool PinLockScreen::asksPassword() const {
    // Relative to this screen, so the answer is right even before the screen itself is shown.
    return _password->isVisibleTo(this);
}

// A one-way step, as no method here shows the pad again; the way on is an accepted password or a
// switch of account. The ticker stops because its countdown belongs to the hidden pad.
void PinLockScreen::askPassword(PasswordReason reason) {
    _waitTicker->stop();
    _pad->hide();
    // Help with a lost PIN has no use once the password is asked.
    _helpButton->hide();
    _password->show();
    _subtitle->setText(Lang::translate(
        reason == PasswordReason::tooManyPins
            ? QStringLiteral("Too many wrong PINs. Enter your account's password to continue.")
            : QStringLiteral("This session has no sign-in to send changes with. Enter "
                             "your account's password to continue.")));
    // Comes after the field is shown, so that typing can start at once.
    _password->field()->setFocus();
}

void PinLockScreen::goToTarget() {
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(_targetRoute);
    }
}

// The flag is what verify() and checkPassword() test to refuse a second run. The pad itself is not
// disabled, so a PIN completed meanwhile is turned away by that test. Account switching is held
// back too, so that the user does not sign out in the middle of a check.
void PinLockScreen::setVerifying(bool verifying) {
    _verifying = verifying;
    _password->setBusy(verifying);
    _ring->setVisible(verifying);
    _helpButton->setEnabled(!verifying);
    _switchButton->setEnabled(!verifying);
}

// Takes the PIN by value, because the signal's argument is gone by the time the coroutine resumes.
QCoro::Task<void> PinLockScreen::verify(QString pin) {
    if (pin.isEmpty() || _verifying) {
        co_return;
    }
    if (!_holders.settings) {
        co_return;
    }
    PinAttempts& waiting = _holders.settings->pinAttempts();
    // The password demand is tested before the wait, as it outranks it: waiting longer would not
    // make a PIN acceptable again.
    if (waiting.needsPassword()) {
        _padController->clear();
        askPassword(PasswordReason::tooManyPins);
        co_return;
    }
    if (waiting.isWaiting()) {
        // No PIN is tried while the pad waits.
        _padController->clear();
        showWait();
        co_return;
    }
    QPointer<PinLockScreen> self(this);
    QPointer<SettingsProvider> settings(_holders.settings);
    setVerifying(true);
    // The local copy is tried first, so a right PIN opens the lock without the network.
    bool matched = pinMatches(*settings, pin);
    if (!matched) {
        // The PIN may have been changed on another computer: ask the server for its copy once.
        const bool refreshed = co_await settings->refreshSettingsFromServer();
        // A failed refresh leaves the first answer standing, so the PIN counts as wrong. The
        // provider is tested again because it may have gone during the request.
        if (refreshed && settings) {
            matched = pinMatches(*settings, pin);
        }
    }
    if (!self || !settings) {
        co_return;
    }
    setVerifying(false);
    // Fetched again after the guard above, as the earlier reference must not be used once the
    // provider may have been destroyed.
    PinAttempts& attempts = settings->pinAttempts();
    if (matched) {
        attempts.recordRight();
        // openTarget() sets the busy state again, for its own look at the token and the server.
        co_await openTarget();
        co_return;
    }
    // Recorded before the state is read, since this very attempt may be the one that starts a wait
    // or brings on the password.
    attempts.recordWrong();
    _padController->clear();
    if (attempts.needsPassword()) {
        askPassword(PasswordReason::tooManyPins);
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("Too many wrong PINs. Enter your password.")));
        co_return;
    }
    // Has a visible effect only if the attempt just recorded began a wait; otherwise the pad is
    // ready for another try.
    showWait();
    AppNotifier::error(this, Lang::translate(QStringLiteral("Incorrect PIN. Try again.")));
}

// Runs after a right PIN and decides whether the target may open now or the account's password is
// needed first.
QCoro::Task<void> PinLockScreen::openTarget() {
    QPointer<PinLockScreen> self(this);
    setVerifying(true);
    const std::optional<QString> token = co_await TokenStore::getToken();
    if (!self) {
        co_return;
    }
    // An empty token is treated like a missing one. With a token present the server is not probed,
    // so the target opens without that delay.
    if (!token || token->isEmpty()) {
        // Nothing could be sent from this session: while the server answers, the password gets it a
        // token first; without an answer the screen opens offline.
        const bool answers = co_await ServerProbe::answers();
        if (!self) {
            co_return;
        }
        if (answers) {
            qInfo().noquote() << "The session has no token and the server answers → password asked";
            setVerifying(false);
            askPassword(PasswordReason::signInAgain);
            co_return;
        }
        qInfo().noquote() << "The session has no token and the server does not answer → opening offline";
    }
    // The controls are released before the navigation, which replaces this screen.
    setVerifying(false);
    goToTarget();
}

QCoro::Task<void> PinLockScreen::checkPassword(QString password) {
    if (!_holders.user || !_holders.settings || _verifying) {
        co_return;
    }
    QPointer<PinLockScreen> self(this);
    QPointer<SettingsProvider> settings(_holders.settings);
    setVerifying(true);
    const SessionPassword::Outcome outcome = co_await SessionPassword::confirm(*_holders.user, password);
    if (!self || !settings) {
        // Even an accepted password goes no further from here without the screen and the settings,
        // as the steps below use both.
        co_return;
    }
    setVerifying(false);
    // A refusal empties the field and shows the reason, and the prompt stays open for another try.
    // It is not added to the count of wrong PINs.
    if (!outcome.accepted) {
        _password->showRefusal(Lang::translate(outcome.message));
        co_return;
    }
    // An accepted password is recorded just as a right PIN is, so the lock does not ask for the
    // password again on account of the earlier wrong PINs.
    settings->pinAttempts().recordRight();
    if (outcome.tokenRenewed && _holders.syncManager) {
        // What waited while the session could not send goes now.
        DetachedTask::start(_holders.syncManager->flush(false), QStringLiteral("Sync"));
    }
    // Goes straight to the target rather than through openTarget(), whose token check could ask
    // for the password a second time.
    goToTarget();
}

void PinLockScreen::pinHelp() {
    auto* dialog = new MessageDialog(
        this, Lang::translate(QStringLiteral("Lost your PIN?")),
        Lang::translate(QStringLiteral("For security, the PIN cannot be reset from inside the app. Contact "
                                       "support to have a new PIN issued for your shop, then enter it here.")),
        440);
    dialog->setObjectName(QStringLiteral("lostPinDialog"));
    // open() returns at once, so the dialog has to live on the heap and delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(Lang::translate(QStringLiteral("OK")), QStringLiteral("lostPinOk"), MessageDialog::Answer::accept,
                      true);
    dialog->open();
}

QCoro::Task<void> PinLockScreen::signOut() {
    if (!_holders.user) {
        co_return;
    }
    QPointer<PinLockScreen> self(this);
    // The sign-out is finished before the form opens, so the new screen does not start with the
    // old session still in place.
    co_await _holders.user->logoutSwitchAccount();
    if (!self) {
        co_return;
    }
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        // Removing all screens leaves nothing of the old account to go back to, and forceForm
        // keeps the new form from trying the PIN-only entry.
        navigator->pushNamedAndRemoveAll(AppRoutes::login, QVariantMap{{QStringLiteral("forceForm"), true}});
    }
}
