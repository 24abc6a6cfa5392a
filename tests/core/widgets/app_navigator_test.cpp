/*
 * Checks a stack of screens opened by route name: what gets built, what is deleted and which
 * routes are refused. For each test init makes a fresh window, navigator and providers, and
 * installs permission and session tests that answer from the fixture's fields. A test changes
 * allowEverything, rights or signedIn and looks at the next push; asked records the questions put,
 * and the toasts show what the user was told. Removed screens wait for a deferred delete, so
 * flushDeletes has to run before a test can expect them gone.
 */
#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/toast_card.h"
#include "core/widgets/toast_overlay.h"
#include "desktop_screens/app_screens.h"
#include "desktop_screens/placeholder_screen.h"
#include "providers/app_providers.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// deleteLater only posts an event, and a test slot does not return to the event loop by itself.
// Without this call a removed screen would still exist and a QPointer to it would not be null yet.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without an overlay the list is empty, so comparing it with an expected message fails plainly
// instead of following a null pointer.
QStringList toastMessages() {
    QStringList messages;
    if (ToastOverlay* overlay = AppNotifier::overlay()) {
        for (ToastCard* card : overlay->cards()) {
            messages << card->message();
        }
    }
    return messages;
}

} // namespace

class AppNavigatorTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The notifier and the language are reached through static calls and outlive a test, so
        // cards or a language left by an earlier one would spoil the comparisons of messages.
        AppNotifier::reset();
        Lang::setCurrent(AppLanguage::en);
        window = std::make_unique<QWidget>();
        window->resize(1440, 1024);
        // The window is the parent and owns the navigator. The raw pointer is dead once cleanup
        // resets the window.
        navigator = new AppNavigator(window.get());
        providers = std::make_unique<AppProviders>(nullptr);
        navigator->setRoutes(AppScreens::getRoutes(*providers));
        // getRoutes leaves the splash route out, so without this placeholder pushing it would open
        // nothing.
        navigator->addRoute(AppRoutes::splash, [](QWidget* parent) {
            return new PlaceholderScreen(QStringLiteral("SplashScreen"), parent);
        });
        // Qt Test runs all slots and table rows on one object of this class, so what a test
        // changed in these fields has to be put back here.
        asked.clear();
        rights = QStringList();
        allowEverything = true;
        // The question is noted before it is answered, as in "sales:view", so a test can see
        // whether a right was asked for even while everything is allowed.
        navigator->setPermissionTest([this](const QString& module, const QString& action) {
            asked << module + QLatin1Char(':') + action;
            return allowEverything || rights.contains(module + QLatin1Char(':') + action);
        });
        signedIn = true;
        navigator->setSessionTest([this] { return signedIn; });
        window->show();
    }

    void cleanup() {
        AppNotifier::reset();
        // The order matters: the window takes the navigator and its screens with it, the posted
        // deletes then run, and the providers go last because the screens were built from them.
        window.reset();
        flushDeletes();
        providers.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    void everyRouteBuildsItsNamedScreen_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        // The rows come from the route table itself, so a route added there is covered without a
        // change here.
        for (const AppRoute& route : AppRoutes::table()) {
            QTest::newRow(qPrintable(route.name)) << route.name << route.screen;
        }
    }

    void everyRouteBuildsItsNamedScreen() {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QWidget* page = navigator->pushNamed(route);
        QVERIFY(page);
        QCOMPARE(navigator->currentPage(), page);
        QCOMPARE(navigator->currentRouteName(), route);
        QCOMPARE(page->objectName(), screen);
        // Each factory builds its screen inside the parent it is given.
        QWidget* made = AppScreens::getRoutes(*providers).value(route)(window.get());
        QCOMPARE(made->parentWidget(), window.get());
        made->deleteLater();
        flushDeletes();
    }

    // The navigator has a screen built inside itself: placed there, it is not moved into the window
    // afterwards (which would make every widget of it take its style sheet again).
    void screensAreBuiltInsideTheNavigator() {
        QWidget* given = nullptr;
        // Registering a name again replaces the factory that init set for it.
        navigator->addRoute(AppRoutes::customers, [&given](QWidget* parent) {
            given = parent;
            return new QWidget(parent);
        });
        QVERIFY(navigator->pushNamed(AppRoutes::customers));
        // QCOMPARE wants both sides to have the same type, hence the cast to the base class.
        QCOMPARE(given, static_cast<QWidget*>(navigator));
    }

    void routeMapIsNewEachTimeAndComplete() {
        const QHash<QString, ScreenFactory> routes = AppScreens::getRoutes(*providers);
        // The number has to follow the route map whenever a route is added or removed.
        QCOMPARE(routes.size(), 36);
        QVERIFY(!routes.contains(AppRoutes::splash));
    }

    void bothCategoryRoutesOpenTheSameScreen() {
        QWidget* fromTill = navigator->pushNamed(AppRoutes::posCategory);
        QWidget* fromMenu = navigator->pushNamed(AppRoutes::category);
        QCOMPARE(fromTill->objectName(), QStringLiteral("CategoryScreen"));
        QCOMPARE(fromMenu->objectName(), fromTill->objectName());
        // The first screen is still on the stack, so both pointers are live and differing
        // addresses do mean two screens.
        QVERIFY(fromTill != fromMenu);
    }

    // The depth goes 1 for the splash, 1 when the login replaces it, 3 with dashboard and
    // attendance on top, 2 after the pop, 2 after the replacement and 1 after everything is
    // removed.
    void pushReplaceClearAndPop() {
        QWidget* splash = navigator->pushNamed(AppRoutes::splash);
        QCOMPARE(navigator->depth(), 1);
        QPointer<QWidget> login = navigator->pushReplacementNamed(AppRoutes::login);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->currentPage(), login.data());
        // Taking this pointer after the replacement relies on the splash still being alive: its
        // deletion waits for flushDeletes.
        QPointer<QWidget> gone = splash;
        flushDeletes();
        QVERIFY(!gone);

        navigator->pushNamed(AppRoutes::dashboard);
        QPointer<QWidget> attendance = navigator->pushNamed(AppRoutes::attendance);
        QCOMPARE(navigator->depth(), 3);
        QVERIFY(navigator->pop());
        QCOMPARE(navigator->currentRouteName(), AppRoutes::dashboard);
        flushDeletes();
        QVERIFY(!attendance);

        // Moving between management screens replaces the current one.
        navigator->pushReplacementNamed(AppRoutes::customers);
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->currentRouteName(), AppRoutes::customers);

        // Back to the login alone.
        QWidget* alone = navigator->pushNamedAndRemoveAll(AppRoutes::login);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->currentPage(), alone);
        QVERIFY(!navigator->pop()); // the last screen stays
        flushDeletes();
        // The login opened at the start lay at the bottom of the stack, so this shows that screens
        // below the top are deleted too.
        QVERIFY(!login);
    }

    void eachPushBuildsAFreshScreen() {
        QPointer<QWidget> first = navigator->pushNamed(AppRoutes::products);
        // The property marks this one object. If the screen were handed out again, the mark would
        // come with it.
        first->setProperty("touched", true);
        QWidget* second = navigator->pushReplacementNamed(AppRoutes::products);
        QVERIFY(second != first.data());
        QVERIFY(!second->property("touched").isValid());
    }

    void argumentsTravelWithTheRoute() {
        QWidget* plain = navigator->pushNamed(AppRoutes::login);
        QWidget* forced = navigator->pushNamed(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        QCOMPARE(plain->objectName(), forced->objectName());
        // Arguments are kept with the page, so a screen pushed without them has an empty map even
        // when another of the same route has some.
        QVERIFY(AppNavigator::argumentsOf(plain).isEmpty());
        QCOMPARE(AppNavigator::argumentsOf(forced).value(QStringLiteral("forceForm")).toBool(), true);
    }

    void anUnknownNameOpensNothing() {
        navigator->pushNamed(AppRoutes::login);
        // The message has to be announced before the push. The test also fails if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, "No screen is registered for the route /nowhere");
        QCOMPARE(navigator->pushNamed(QStringLiteral("/nowhere")), nullptr);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->currentRouteName(), AppRoutes::login);
    }

    // Every right is refused here, yet widgets handed over directly open, and the empty asked list
    // shows that the permission test was not consulted. With no route behind them, the current
    // route name is empty.
    void screensPlacedDirectlyPassNoGuard() {
        allowEverything = false;
        auto* pinLock = new QWidget;
        navigator->pushAndRemoveAll(pinLock);
        QCOMPARE(navigator->currentPage(), pinLock);
        QCOMPARE(navigator->currentRouteName(), QString());
        auto* editor = new QWidget;
        navigator->push(editor);
        navigator->pushReplacement(new QWidget);
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(asked.isEmpty());
    }

    void everyModuleRouteRefusesAUserWithoutItsViewRight_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("module");
        for (const AppRoute& route : AppRoutes::table()) {
            // A route without a module has no view right that could be missing, so it is left out.
            // The check also guards the dereference of the optional.
            if (route.module) {
                QTest::newRow(qPrintable(route.name)) << route.name << *route.module;
            }
        }
    }

    void everyModuleRouteRefusesAUserWithoutItsViewRight() {
        QFETCH(QString, route);
        QFETCH(QString, module);
        allowEverything = false;
        // Every right of every other module, and every right but view of this one.
        static const QStringList modules{"dashboard",     "products", "purchases", "low_stocks", "category",
                                         "barcode",       "sales",    "customers", "suppliers",  "employees",
                                         "cash_register", "users",    "settings",  "reports"};
        // Nearly everything is granted, so the refusal can only come from the one right left out.
        // For sales the list holds "sales:add" and "products:view" but not "sales:view": 14
        // modules with 4 actions, less 1, make 55.
        for (const QString& other : modules) {
            for (const char* action : {"view", "add", "edit", "delete"}) {
                if (other != module || QLatin1String(action) != QLatin1String("view")) {
                    rights << other + QLatin1Char(':') + QLatin1String(action);
                }
            }
        }
        // This route opens under the limited rights, which gives the test a screen that must stay
        // in place when the next push is refused.
        QWidget* home = navigator->pushNamed(AppRoutes::pos);
        QSignalSpy refused(navigator, &AppNavigator::refused);

        QCOMPARE(navigator->pushReplacementNamed(route), nullptr);
        QCOMPARE(navigator->currentPage(), home);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(asked.last(), module + QStringLiteral(":view"));
        QCOMPARE(toastMessages(), QStringList{"You don't have permission to access this module."});
        QCOMPARE(AppNotifier::overlay()->cards().first()->type(), AppNotifType::warning);

        // Adding the missing right is enough for the same navigator, so a refusal must not be
        // remembered.
        rights << module + QStringLiteral(":view");
        QVERIFY(navigator->pushReplacementNamed(route));
        QCOMPARE(navigator->currentRouteName(), route);
    }

    void refusalIsShownInTheChosenLanguage() {
        allowEverything = false;
        Lang::setCurrent(AppLanguage::ur);
        navigator->pushNamed(AppRoutes::login);
        QCOMPARE(navigator->pushNamed(AppRoutes::settings), nullptr);
        QCOMPARE(toastMessages(), QStringList{"آپ کو اس ماڈیول تک رسائی کی اجازت نہیں ہے۔"});
    }

    void withoutAPermissionTestModuleRoutesStayShut() {
        AppNavigator bare;
        bare.setRoutes(AppScreens::getRoutes(*providers));
        // With a session in place, the refusal of the dashboard can only come from the missing
        // permission test. Login and pos still open because they need no module right.
        bare.setSessionTest([] { return true; });
        QVERIFY(bare.pushNamed(AppRoutes::login));
        QCOMPARE(bare.pushNamed(AppRoutes::dashboard), nullptr);
        QVERIFY(bare.pushNamed(AppRoutes::pos));
    }

    void nobodySignedInOpensOnlyTheWayIn() {
        signedIn = false;
        QWidget* login = navigator->pushNamed(AppRoutes::login);
        QVERIFY(login);
        QSignalSpy refused(navigator, &AppNavigator::refused);
        for (const QString& route : {AppRoutes::dashboard, AppRoutes::pos, AppRoutes::attendance}) {
            QCOMPARE(navigator->pushReplacementNamed(route), nullptr);
        }
        QCOMPARE(navigator->currentPage(), login);
        QCOMPARE(refused.count(), 3);
        // The session is looked at first: nobody is signed in, so no right is asked for, although
        // all would be granted.
        QVERIFY(asked.isEmpty());
        // Three refusals leave a single card, so the same message must not pile up.
        QCOMPARE(toastMessages(), QStringList{"Session expired. Please sign in."});
        QVERIFY(navigator->pushNamed(AppRoutes::forgotPassword));

        signedIn = true;
        QVERIFY(navigator->pushReplacementNamed(AppRoutes::pos));
    }

    void aScreenMayNavigateAwayFromItsOwnButton() {
        auto* page = new QWidget;
        auto* button = new QPushButton(QStringLiteral("Next"), page);
        // The page is replaced while its own button is still handling the click. Deleting it at
        // once would destroy the button inside its mouse event; deferred deletion lets the handler
        // return first.
        connect(button, &QPushButton::clicked, navigator,
                [this] { navigator->pushReplacementNamed(AppRoutes::customers); });
        navigator->push(page);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(navigator->currentRouteName(), AppRoutes::customers);
        QCOMPARE(navigator->depth(), 1);
        flushDeletes();
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the others and outlasts them, and the window goes before the providers, as in cleanup.
    TestEnvironment env;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<QWidget> window;
    AppNavigator* navigator = nullptr;
    QStringList asked;
    QStringList rights;
    bool allowEverything = true;
    bool signedIn = true;
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(AppNavigatorTest)
#include "app_navigator_test.moc"
