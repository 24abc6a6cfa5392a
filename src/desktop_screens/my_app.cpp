#include "desktop_screens/my_app.h"

#include "core/localization/app_font.h"
#include "core/localization/app_language.h"
#include "core/security/session_manager.h"
#include "core/security/token_events.h"
#include "core/shell/app_error.h"
#include "core/shell/app_actions.h"
#include "core/shell/app_routes.h"
#include "core/shell/shortcut_dispatcher.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/dialog_direction.h"
#include "core/widgets/offline_gate.h"
#include "desktop_screens/app_screens.h"
#include "desktop_screens/auth_screens/sign_in_holders.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "desktop_screens/keychain_wait_notice.h"
#include "desktop_screens/pos/till_shortcuts.h"
#include "desktop_screens/sync/sync_trigger.h"
#include "desktop_screens/update/update_prompts.h"
#include "providers/app_providers.h"
#include "providers/locale_provider.h"
#include "providers/pos_provider.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The shell's share of a forced sign-out: sign out for good, show the login form alone, say why (in
// English). The form is forced and nobody stays remembered: the PIN alone must not let the refused
// account back in, and an account the server refused is not signed in offline either.
QCoro::Task<void> forcedLogout(QPointer<MyApp> root, QString message, bool accountRefused) {
    if (!root) {
        co_return;
    }
    std::optional<QString> unfinished;
    try {
        UserProvider& users = root->providers().user();
        if (accountRefused) {
            co_await users.signOutRefusedAccount();
        } else {
            co_await users.logoutSwitchAccount();
        }
    } catch (const std::exception& error) {
        // The sign-out goes on: the login is shown whatever the logout did, and says what it left.
        unfinished = AppError::messageOf(error);
        qWarning().noquote() << "Forced sign-out not finished: " + *unfinished;
    }
    if (!root) {
        co_return;
    }
    QWidget* login = root->navigator().pushNamedAndRemoveAll(AppRoutes::login,
                                                             QVariantMap{{QStringLiteral("forceForm"), true}});
    AppNotifier::warning(login ? login : root.data(), message);
    if (unfinished) {
        AppNotifier::error(login ? login : root.data(),
                           Lang::translate(QStringLiteral("The sign-out did not finish:")) + QLatin1Char('\n') +
                               *unfinished);
    }
}

} // namespace

MyApp::MyApp(SettingsProvider* settingsProvider, QWidget* parent)
    : QWidget(parent)
    , _providers(new AppProviders(settingsProvider, this)) {
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QString::fromLatin1(title));
    // The window keeps the size it is given down to this: a page that needs more is laid out in it
    // (and shows what does not fit) rather than growing the window past the screen.
    setMinimumSize(minimumWidth, minimumHeight);
    // What shows before the first page is drawn: an opaque black window.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    // The language first, so that the first page is built in it.
    LocaleProvider& locale = _providers->locale();
    AppFont::apply(locale.language());
    connect(&locale, &LocaleProvider::changed, this, &MyApp::languageChanged);

    _navigator = new AppNavigator;
    _navigator->addRoute(AppRoutes::splash, [this](QWidget* parent) {
        return new SplashScreen(SignInHolders::of(*_providers), parent);
    });
    _navigator->setRoutes(AppScreens::getRoutes(*_providers));
    AppProviders* providers = _providers;
    _navigator->setPermissionTest([providers](const QString& module, const QString& action) {
        return providers->user().hasPermission(module, action);
    });
    _navigator->setSessionTest([providers] { return providers->user().currentUser().has_value(); });

    // The page area, from the outside in: left to right always, the offline gate, the sync trigger.
    _syncTrigger = new SyncTrigger(*_providers, _navigator);
    auto* gate = new OfflineGate(_syncTrigger, this);
    _pageArea = gate;
    gate->setLayoutDirection(Qt::LeftToRight);
    gate->setProperty("surface", "page");
    gate->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gate);

    _shortcuts = new ShortcutDispatcher(this);
    QPointer<AppNavigator> pages(_navigator);
    _shortcuts->setActions(AppActions::build(TillShortcuts::callbacks(
        [providers] { return &providers->pos(); }, [pages] { return TillShortcuts::shownIn(pages); })));
    _shortcuts->install();

    // A self-update is offered, downloaded and reported over this window.
    new UpdatePrompts(this);
    // The dialogs opened over it are laid out as it is.
    new DialogDirection(this);

    // A sign-out whose token the keychain kept: said over whatever page follows.
    connect(&TokenEvents::instance(), &TokenEvents::removalFailed, this, [this](const QString& cause) {
        AppNotifier::error(this, Lang::translate(QStringLiteral(
                                     "The sign-in token could not be removed from the system keychain. "
                                     "It is not used again, and its removal is tried again, after a "
                                     "restart too.")) +
                                     QLatin1Char('\n') + Lang::translate(cause));
    });
    // That removal, done at last (a later start, a sign-in or a sign-out).
    connect(&TokenEvents::instance(), &TokenEvents::removalDone, this, [this] {
        AppNotifier::success(this, Lang::translate(QStringLiteral(
                                       "The sign-in token that could not be removed earlier is now removed "
                                       "from the system keychain.")));
    });
    // A sign-in whose token the keychain did not take (locked, its unlock turned down) goes on.
    connect(&TokenEvents::instance(), &TokenEvents::keptInMemory, this, [this] {
        AppNotifier::warning(this, Lang::translate(QStringLiteral(
                                       "The system keychain did not take the sign-in token (it is locked, or "
                                       "access was refused). You stay signed in until the program closes; "
                                       "after a restart, sign in again.")));
    });

    // The same, where the keychain has no keyring to keep the token in.
    connect(&TokenEvents::instance(), &TokenEvents::keptWithoutKeyring, this, [this] {
        AppNotifier::warning(this,
                             Lang::translate(QStringLiteral(
                                 "The system keychain has no default keyring to keep the sign-in token in. "
                                 "You stay signed in until the program closes; after a restart, sign in "
                                 "again.")));
    });
    // The same, where the keychain did not answer: nothing more is asked of it in this run.
    connect(&TokenEvents::instance(), &TokenEvents::keptWithoutAnswer, this, [this] {
        AppNotifier::warning(this, Lang::translate(QStringLiteral(
                                       "The system keychain did not answer, so the sign-in token is not kept "
                                       "in it. You stay signed in until the program closes; after a restart, "
                                       "sign in again.")));
    });
    // A start, a sign-in or a Logout that waits for the keychain (its unlock prompt, or its answer for
    // more than a moment) says so over the page.
    new KeychainWaitNotice(this, locale);

    QPointer<MyApp> root(this);
    SessionManager::instance().setForcedLogout(
        [root](QString message, bool accountRefused) { return forcedLogout(root, message, accountRefused); });
}

MyApp::~MyApp() {
    SessionManager::instance().setForcedLogout({});
    _shortcuts->uninstall();
    // The pages hold the holders they were handed: they go first.
    delete _pageArea;
}

void MyApp::start() {
    if (_navigator->depth() == 0) {
        _navigator->pushNamedAndRemoveAll(AppRoutes::splash);
    }
}

void MyApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    DesignScale::instance().setWindowSize(event->size());
}

void MyApp::languageChanged() {
    AppFont::apply(_providers->locale().language());
    // Pages built from now on use the new language; the layout stays left to right.
    setLayoutDirection(Qt::LeftToRight);
}
