/*
 * Checks that a guarded route is refused while nobody is signed in and opens once a local session
 * is restored. Each data row runs both halves on one shell: the refusal first, then the same route
 * again after a user is added, so only the sign-in state differs between the two attempts.
 */
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QtTest>
#include <memory>

class MyAppRouteGuardTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;

private slots:
    void init() {
        env.resetDatabase();
        // Preferences is a shared instance that outlives a row, so the user id the previous row
        // stored must go before the new shell is built.
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() { shell.reset(); }

    void routesPastTheWayInNeedASignedInUser_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("module route") << AppRoutes::products;
        QTest::newRow("dashboard") << AppRoutes::dashboard;
        QTest::newRow("till") << AppRoutes::pos;
        QTest::newRow("attendance") << AppRoutes::attendance;
    }

    void routesPastTheWayInNeedASignedInUser() {
        QFETCH(QString, route);
        QWidget* login = shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        QVERIFY(login);
        // A refusal shows in three ways: a null result, the very same login widget still in place,
        // and exactly one toast.
        QCOMPARE(shell->navigator().pushReplacementNamed(route), nullptr);
        QCOMPARE(shell->page(), login);
        QCOMPARE(ShellFixture::toastMessages(), QStringList{"Session expired. Please sign in."});

        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        // The restore call takes no user id, so the id is stored under this key first.
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
        QVERIFY(shell->navigator().pushReplacementNamed(route));
        QCOMPARE(shell->routeName(), route);
    }
};

QTEST_MAIN(MyAppRouteGuardTest)
#include "my_app_route_guard_test.moc"
