/*
 * Prepares what a computer may have stored, opens the splash route and checks which page takes its
 * place and what the user was told. Users, rights, the PIN, the remembered user and the token are
 * written before the splash opens, because its decision rests on them; the tests then wait with
 * the event loop running. init clears the stored state and builds a new shell, so no case inherits
 * another's session. Separate tables of rows cover the main decision, inactive users, an
 * unreadable users table and the landing by rights.
 */
#include "core/localization/app_language.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QtTest>
#include <memory>
#include <optional>

// Where the splash sends the user: by whether an owner exists, the stored session, the POS PIN and
// the role of the signed-in user.
class SplashScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        // A token left by an earlier test would give the next case a session it did not ask for;
        // the task is waited for, so the token is gone before the shell is built.
        runTask(TokenStore::clear());
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        shell.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    void decision_data() {
        QTest::addColumn<QStringList>("roles");  // users rows, the first one is the session's
        QTest::addColumn<QString>("remembered"); // "current", "pin" or "" (no user remembered)
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("expectedRoute");
        // True when the PIN lock must stand in front of expectedRoute, which is then the lock's
        // target and not the page shown.
        QTest::addColumn<bool>("locked");

        const QStringList owner{QStringLiteral("owner")};
        QTest::newRow("fresh computer")
            << QStringList() << "" << false << "" << AppRoutes::remoteRegister << false;
        // A stored session and token do not help without an owner row: the user still goes to
        // registration.
        QTest::newRow("only staff rows, with a session") << QStringList{QStringLiteral("staff")} << "current"
                                                         << true << "" << AppRoutes::remoteRegister << false;
        QTest::newRow("owner, no session, no pin") << owner << "" << false << "" << AppRoutes::login << false;
        QTest::newRow("owner signed out, no pin")
            << owner << "pin" << false << "" << AppRoutes::login << false;
        // A sign-out of an earlier build remembered the user for the PIN alone: that opens nothing now.
        QTest::newRow("owner signed out, pin: the login")
            << owner << "pin" << false << "1234" << AppRoutes::login << false;
        // There is no token, yet the remembered user is enough to reach the lock when a PIN is
        // set.
        QTest::newRow("expired session, pin: resume of the stored user")
            << owner << "current" << false << "1234" << AppRoutes::dashboard << true;
        QTest::newRow("owner session") << owner << "current" << true << "" << AppRoutes::dashboard << false;
        QTest::newRow("owner session, pin")
            << owner << "current" << true << "1234" << AppRoutes::dashboard << true;
        QTest::newRow("pin of blanks counts as none")
            << owner << "current" << true << "   " << AppRoutes::dashboard << false;
        QTest::newRow("admin session with the dashboard right")
            << QStringList{QStringLiteral("admin"), QStringLiteral("owner")} << "current" << true << ""
            << AppRoutes::dashboard << false;
        QTest::newRow("staff session") << QStringList{QStringLiteral("staff"), QStringLiteral("owner")}
                                       << "current" << true << "" << AppRoutes::pos << false;
        QTest::newRow("staff session, pin") << QStringList{QStringLiteral("staff"), QStringLiteral("owner")}
                                            << "current" << true << "0000" << AppRoutes::pos << true;
        // A PIN is set here as well, yet no lock appears: a role the splash does not know gets the
        // login form directly.
        QTest::newRow("unknown role goes to the login")
            << QStringList{QStringLiteral("cashier"), QStringLiteral("owner")} << "current" << true << "1234"
            << AppRoutes::login << false;
    }

    void decision() {
        QFETCH(QStringList, roles);
        QFETCH(QString, remembered);
        QFETCH(bool, token);
        QFETCH(QString, pin);
        QFETCH(QString, expectedRoute);
        QFETCH(bool, locked);

        QList<qint64> ids;
        // Goes from the end so that the owner is stored first and its id can serve as parent. For
        // the roles staff, owner the owner is added at i = 1 and the staff at i = 0, so
        // ids.first() is the owner and ids.last() the session's user, the reverse of roles.
        for (int i = roles.size() - 1; i >= 0; --i) {
            const QString& role = roles.at(i);
            const std::optional<qint64> parent = role == QLatin1String("owner") || ids.isEmpty()
                                                     ? std::nullopt
                                                     : std::optional<qint64>(ids.last());
            // Staff with no owner row to take an id from gets 99 as its parent instead of none.
            ids.append(ShellFixture::addUser(
                role + QStringLiteral("@shop.test"), QStringLiteral("secret1"), role,
                role == QLatin1String("staff") && ids.isEmpty() ? std::optional<qint64>(99) : parent));
        }
        if (!ids.isEmpty() && roles.first() == QLatin1String("admin")) {
            ShellFixture::grant(ids.first(), ids.last(), QStringLiteral("dashboard"), true);
        }
        // The size check leaves out the row with staff alone, where there is no owner to grant
        // anything and both ids would be the same user.
        if (ids.size() > 1 && roles.first() == QLatin1String("staff")) {
            ShellFixture::grantActions(ids.first(), ids.last(), QStringLiteral("sales"), {QStringLiteral("add")});
        }
        ShellFixture::setPin(pin);
        if (!remembered.isEmpty() && !ids.isEmpty()) {
            const QString key = remembered == QLatin1String("current")
                                    ? QString::fromLatin1(UserProvider::currentUserKey)
                                    : QString::fromLatin1(UserProvider::pinUserKey);
            Preferences::instance().setValue(key, ids.last());
        }
        if (token) {
            runTask(TokenStore::setToken(QStringLiteral("session-token")));
        }

        shell->open(AppRoutes::splash);
        // The splash must still be shown when open returns: its decision comes later through the
        // event loop, which the next line keeps running.
        QVERIFY(qobject_cast<SplashScreen*>(shell->page()));
        QTRY_VERIFY(!qobject_cast<SplashScreen*>(shell->page()));
        // The splash is replaced, not covered, so no page lies beneath the new one.
        QCOMPARE(shell->navigator().depth(), 1);
        // Behind a lock the expected route is not open yet, so it is read from the target the lock
        // will open.
        if (locked) {
            auto* lock = qobject_cast<PinLockScreen*>(shell->page());
            QVERIFY(lock);
            QCOMPARE(lock->targetRoute(), expectedRoute);
        } else {
            QCOMPARE(shell->routeName(), expectedRoute);
        }
    }

    // A user made inactive is resumed by neither the stored session nor the PIN alone.
    void inactiveUserResumesNowhere_data() {
        QTest::addColumn<bool>("token");
        QTest::newRow("stored session") << true;
        QTest::newRow("PIN-only resume") << false;
    }

    void inactiveUserResumesNowhere() {
        QFETCH(bool, token);
        const qint64 ownerId = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                     QStringLiteral("secret1"), QStringLiteral("owner"));
        const qint64 staffId = ShellFixture::addUser(QStringLiteral("staff@shop.test"),
                                                     QStringLiteral("secret1"), QStringLiteral("staff"), ownerId);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET status = 0 WHERE id = ?"),
                         {staffId});
        ShellFixture::setPin(QStringLiteral("1234"));
        // Both rows remember the user as the current one and set a PIN; they differ only in the
        // token.
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), staffId);
        if (token) {
            runTask(TokenStore::setToken(QStringLiteral("session-token")));
        }
        shell->open(AppRoutes::splash);
        QTRY_VERIFY(!qobject_cast<SplashScreen*>(shell->page()));
        QCOMPARE(shell->routeName(), AppRoutes::login);
        QVERIFY(!shell->providers().user().currentUser());
    }

    // A users table that cannot be read is an error to show, not a computer without an owner; the
    // cause as the store gave it, behind the words of the language chosen.
    void unreadableUsersTableShowsTheError_data() { addLanguageRows(); }

    void unreadableUsersTableShowsTheError() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const QString error = inLanguage(urdu, QStringLiteral("Error: %1"));
        ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
        // An owner was stored just before, so a lack of users cannot explain the result: the query
        // itself fails. The next test has the table again through init's database reset.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DROP TABLE users"));
        shell->open(AppRoutes::splash);
        QTRY_VERIFY(!qobject_cast<SplashScreen*>(shell->page()));
        QCOMPARE(shell->routeName(), AppRoutes::login);
        const QStringList toasts = ShellFixture::toastMessages();
        QCOMPARE(toasts.size(), 1);
        // In English the toast starts with "Error: Owner check failed: " and goes on with the
        // cause, whose wording is not fixed here, so only the start is compared. The middle part
        // stays English in both languages.
        QVERIFY2(toasts.first().startsWith(error.arg(QStringLiteral("Owner check failed: "))),
                 qPrintable(toasts.first()));
    }

    // A resumed session lands by its rights: an admin without the dashboard goes to the till when it
    // may work there, else to the first screen it may view; an account with nowhere to land is told
    // why on the sign-in form and signed out.
    void landingByRights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights"); // "module:action,action"
        QTest::addColumn<QString>("expectedRoute");
        QTest::addColumn<QString>("refusal"); // empty: none, still signed in
        QTest::newRow("admin without the dashboard, at the till")
            << "admin" << QStringList{"dashboard:", "sales:view,add"} << AppRoutes::pos << "";
        QTest::newRow("admin with products only")
            << "admin" << QStringList{"dashboard:", "products:view,add"} << AppRoutes::products << "";
        QTest::newRow("admin without any right")
            << "admin" << QStringList{"dashboard:"} << AppRoutes::login
            << "This account has no rights on this computer yet. The rights the shop owner gave it come with the "
               "owner's restore on this computer: ask the owner to sign in here and restore, or to grant them here.";
        // Editing the cash register is enough for the till; no sales right is needed.
        QTest::newRow("staff who may close shifts") << "staff" << QStringList{"cash_register:edit"} << AppRoutes::pos
                                                    << "";
        // The same products rights that land an admin on the products screen do not help staff,
        // who need a right at the till.
        QTest::newRow("staff with products only")
            << "staff" << QStringList{"products:view,add"} << AppRoutes::login
            << "This account has no rights at the till on this computer yet. The rights the shop owner gave it come "
               "with the owner's restore on this computer: ask the owner to sign in here and restore, or to grant "
               "sales or cash register rights here.";
    }

    void landingByRights() {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(QString, expectedRoute);
        QFETCH(QString, refusal);
        const qint64 ownerId = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                     QStringLiteral("secret1"), QStringLiteral("owner"));
        const qint64 userId = ShellFixture::addUser(role + QStringLiteral("@shop.test"), QStringLiteral("secret1"),
                                                    role, ownerId);
        for (const QString& right : rights) {
            // "sales:view,add" becomes the module sales with the actions view and add;
            // "dashboard:" gives an empty list, which SkipEmptyParts keeps from holding one empty
            // action. The colon is required, since parts.at(1) is read without a check.
            const QStringList parts = right.split(QLatin1Char(':'));
            ShellFixture::grantActions(ownerId, userId, parts.at(0),
                                       parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts));
        }
        ShellFixture::setPin(QString());
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), userId);
        runTask(TokenStore::setToken(QStringLiteral("session-token")));

        // What the sign-in told the user, as it stood when the landing screen came: that screen's own
        // start-up (the products' or the till's load, whose pull finds no server here and says so)
        // speaks a moment later, so the toasts seen after the landing depend on how soon one looks.
        std::optional<QStringList> toldBeforeLanding;
        // The connection lives as long as this object. Declared after toldBeforeLanding, it is
        // destroyed first, also when a check fails and returns early, so the lambda cannot run
        // with references to locals that are gone.
        const QObject watch;
        connect(&shell->navigator(), &AppNavigator::navigated, &watch,
                [&toldBeforeLanding, &expectedRoute](const QString& route) {
                    // Only the first arrival is kept. No value means the route was not announced,
                    // an empty list means it was reached with nothing said.
                    if (route == expectedRoute && !toldBeforeLanding) {
                        toldBeforeLanding = ShellFixture::toastMessages();
                    }
                });

        shell->open(AppRoutes::splash);
        QTRY_COMPARE(shell->routeName(), expectedRoute);
        if (refusal.isEmpty()) {
            QVERIFY(toldBeforeLanding);
            QVERIFY2(toldBeforeLanding->isEmpty(), qPrintable(toldBeforeLanding->join('|')));
            QCOMPARE(shell->providers().user().currentUser()->id, userId);
        } else {
            // Waits, because the refusal may be shown after the login has opened, and looks for it
            // among all the toasts rather than as the sole one.
            QTRY_VERIFY2(ShellFixture::toastMessages().contains(refusal),
                         qPrintable(ShellFixture::toastMessages().join('|')));
            QVERIFY(!shell->providers().user().currentUser());
        }
    }
};

// The class has Q_OBJECT and sits in a .cpp, so its generated moc code must be included after it.
QTEST_MAIN(SplashScreenTest)
#include "splash_screen_test.moc"
