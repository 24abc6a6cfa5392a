/*
 * Builds the program's root window for a test, drives it by route and takes it down again, and
 * fills the local stores that its screens read. Opening a route replaces the whole stack of pages
 * and then turns the event loop until the new page's start-up work is done. Signing in goes
 * through the stores as well: a user row and its permission row are written, the user's id goes
 * into the preferences, and the user provider restores the session from there.
 */
#include "support/shell_fixture.h"

#include "core/network/api_client.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/toast_card.h"
#include "core/widgets/toast_overlay.h"
#include "desktop_screens/auth_screens/auth_timings.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_screen.h"

#include "core/shell/preferences.h"
#include "models/settings.h"
#include "models/user.h"
#include "models/user_permission.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "services/local_permission_service.h"
#include "services/local_settings_service.h"
#include "services/local_shop_binding.h"
#include "services/local_user_service.h"
#include "support/run_task.h"
#include <QTest>

#include <QCoreApplication>

ShellFixture::ShellFixture() {
    AppTheme::loadResources();
    AppNotifier::reset();
    // Shortened before the root is made, so the first screen already finds the short pauses. The
    // values are static and stay at 10 ms after the fixture is gone.
    AuthTimings::splashWait = std::chrono::milliseconds(10);
    AuthTimings::afterSuccess = std::chrono::milliseconds(10);
    // The root gets a bare pointer to this provider, so it is made before the root and destroyed
    // after it.
    _settings = std::make_unique<SettingsProvider>();
    _root = std::make_unique<MyApp>(_settings.get());
    _root->resize(1440, 1024);
    _root->show();
}

ShellFixture::~ShellFixture() {
    // What the screens started (pulls, pushes) ends before they go, so no request outlives the test.
    (void)QTest::qWaitFor([] { return ApiClient::requestsInFlight() == 0; }, 15000);
    // Reached after 15 seconds at the latest, even when a request is still in flight.
    AppNotifier::reset();
    _root.reset();
    // Objects handed to deleteLater() go only when this event is delivered; sent here, it removes
    // them while the settings provider still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _settings.reset();
}

AppNavigator& ShellFixture::navigator() const {
    return _root->navigator();
}

AppProviders& ShellFixture::providers() const {
    return _root->providers();
}

QWidget* ShellFixture::page() const {
    return navigator().currentPage();
}

QString ShellFixture::routeName() const {
    return navigator().currentRouteName();
}

QWidget* ShellFixture::open(const QString& route, const QVariantMap& arguments) {
    QWidget* page = openWithoutWaiting(route, arguments);
    waitForStartUp(page);
    return page;
}

QWidget* ShellFixture::openWithoutWaiting(const QString& route, const QVariantMap& arguments) {
    return navigator().pushNamedAndRemoveAll(route, arguments);
}

// Does nothing for a null page or one without a till header or till services. Each of the two
// waits has its own 15 seconds, and running out of time is not reported: the caller gets the page
// as it is.
void ShellFixture::waitForStartUp(QWidget* page) {
    if (auto* header = page ? page->findChild<PosHeader*>() : nullptr) {
        (void)QTest::qWaitFor([header] { return header->hasStarted(); }, 15000);
    }
    if (auto* till = qobject_cast<PosScreen*>(page)) {
        (void)QTest::qWaitFor([till] { return till->hasLoadedServices(); }, 15000);
    }
}

qint64 ShellFixture::addUser(const QString& email, const QString& password, const QString& role,
                             std::optional<qint64> parentId) {
    User user;
    user.name = email.section(QLatin1Char('@'), 0, 0);
    user.email = email;
    user.password = password;
    user.role = role;
    user.parentId = parentId;
    return runTask(LocalUserService::instance().registerUser(user));
}

void ShellFixture::grant(qint64 ownerId, qint64 subUserId, const QString& module, bool canView) {
    UserPermission right;
    right.ownerId = ownerId;
    right.subUserId = subUserId;
    right.module = module;
    right.canView = canView;
    LocalPermissionService::instance().addPermissionsBulk({right});
}

void ShellFixture::grantActions(qint64 ownerId, qint64 subUserId, const QString& module,
                                const QStringList& actions) {
    UserPermission right;
    right.ownerId = ownerId;
    right.subUserId = subUserId;
    right.module = module;
    // The names must match exactly, in lower case. An unknown name allows nothing, and an empty
    // list still writes a row, with all four rights off.
    right.canView = actions.contains(QStringLiteral("view"));
    right.canAdd = actions.contains(QStringLiteral("add"));
    right.canEdit = actions.contains(QStringLiteral("edit"));
    right.canDelete = actions.contains(QStringLiteral("delete"));
    LocalPermissionService::instance().addPermissionsBulk({right});
}

bool ShellFixture::signInWithRights(const QString& role, const QString& module, const QStringList& actions) {
    // The owner is registered for every role, because a sub-user's row and its permission row both
    // need the owner's id. For the role "owner" the module and the actions go unused.
    const qint64 owner =
        addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
    qint64 id = owner;
    if (role != QLatin1String("owner")) {
        id = addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"), role, owner);
        grantActions(owner, id, module, actions);
    }
    return signInAs(id);
}

bool ShellFixture::signInAs(qint64 userId) {
    if (providers().user().currentUser()) {
        runTask(providers().user().logout());
    }
    // The restore takes no id, so the user is named through this preference, which has to be
    // written before the call.
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), userId);
    return runTask(providers().user().restoreLocalSessionForPin());
}

void ShellFixture::bindShop(qint64 ownerId) {
    LocalShopBinding::instance().bind(ownerId);
}

void ShellFixture::setPin(const QString& pin) {
    Settings settings;
    settings.companyName = QStringLiteral("Corner Shop");
    settings.posPin = pin;
    // One object is saved twice, by section: the company name goes with the business part, the PIN
    // with the security part.
    LocalSettingsService::instance().saveBusiness(settings);
    LocalSettingsService::instance().saveSecurity(settings);
}

QStringList ShellFixture::toastMessages() {
    QStringList messages;
    if (ToastOverlay* overlay = AppNotifier::overlay()) {
        for (ToastCard* card : overlay->cards()) {
            messages << card->message();
        }
    }
    return messages;
}
