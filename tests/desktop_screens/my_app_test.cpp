#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/token_events.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/security/session_manager.h"
#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/toast_overlay.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/locale_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_user_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_keychain.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QPointer>
#include <QtTest>
#include <memory>

// The root's share of a session the server ends: the user signed out for good, the login form
// alone on the screen, the reason in a warning, and the shop PIN no way back in.
class MyAppTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    std::unique_ptr<ShellFixture> shell;
    // The keychain a case puts in place; a failing case leaves it to cleanup().
    ScriptedKeychain keychain;

    // The login form alone, with the PIN-only redirect decided and nobody signed in.
    void expectTheLoginFormAlone() {
        QTRY_VERIFY(qobject_cast<LoginScreen*>(shell->page()));
        const QPointer<LoginScreen> login = qobject_cast<LoginScreen*>(shell->page());
        QCOMPARE(shell->navigator().depth(), 1);
        QCOMPARE(AppNavigator::argumentsOf(login).value(QStringLiteral("forceForm")).toBool(), true);
        QTRY_VERIFY(!login || login->redirectDecided());
        QCOMPARE(shell->page(), login.data());
        QVERIFY(!shell->providers().user().currentUser());
        Preferences& preferences = Preferences::instance();
        QVERIFY(!preferences.contains(QString::fromLatin1(UserProvider::currentUserKey)));
        QVERIFY(!preferences.contains(QString::fromLatin1(UserProvider::pinUserKey)));
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!runTask(PinLockScreen::tryPinOnlyEntry(login, SignInHolders::of(shell->providers()))));
    }

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        runTask(TokenStore::clear());
        server.faults().clear();
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        if (shell) {
            shell->providers().locale().setLanguage(AppLanguage::en);
        }
        shell.reset();
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        keychain = ScriptedKeychain();
    }

    void forcedSignOutEndsOnTheLoginForm_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("shutOut"); // the account no longer signs in on this computer either
        QTest::newRow("opened on another device")
            << 401 << "SESSION_SUPERSEDED" << QString::fromUtf8(SessionManager::supersededMessage) << false;
        QTest::newRow("account locked")
            << 403 << "ACCOUNT_LOCKED" << QString::fromUtf8(SessionManager::lockedMessage) << true;
    }

    void forcedSignOutEndsOnTheLoginForm() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, warning);
        QFETCH(bool, shutOut);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret12"),
                                                   QStringLiteral("owner"));
        ShellFixture::setPin(QStringLiteral("2468"));
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        runTask(TokenStore::setToken(QStringLiteral("session-token")));
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
        shell->open(AppRoutes::dashboard);
        shell->navigator().pushNamed(AppRoutes::suppliers);
        QCOMPARE(shell->navigator().depth(), 2);

        QVERIFY(SessionManager::instance().inspect(status, QJsonObject{{QStringLiteral("code"), code}}));
        QTRY_VERIFY(ShellFixture::toastMessages().contains(warning));
        expectTheLoginFormAlone();
        QCOMPARE(LocalUserService::instance().getUserById(owner)->status, !shutOut);
        QCOMPARE(runTask(LocalUserService::instance().loginUser(QStringLiteral("owner@shop.test"),
                                                                QStringLiteral("secret12")))
                     .has_value(),
                 !shutOut);
    }

    // A user signed in on this computer whom the server then turns away (here: the password was
    // changed on another computer) is signed out with the server's words.
    void refusedBackgroundSignInEndsOnTheLoginForm() {
        const auto owner = server.createAccount(QStringLiteral("shop@shop.test"), QStringLiteral("secret12"));
        const auto clerk = server.createAccount(QStringLiteral("clerk@shop.test"), QStringLiteral("changed12"),
                                                QStringLiteral("staff"), owner.id);
        ShellFixture::bindShop(owner.id);
        const qint64 local = ShellFixture::addUser(QStringLiteral("clerk@shop.test"), QStringLiteral("secret12"),
                                                   QStringLiteral("staff"), owner.id);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET serverId = ? WHERE id = ?"),
                         {clerk.id, local});
        // A clerk who may sell: the till is where the sign-in sends the clerk.
        ShellFixture::grantActions(owner.id, local, QStringLiteral("sales"), {QStringLiteral("add")});
        ShellFixture::setPin(QStringLiteral("2468"));
        shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("identifierField")),
                         QStringLiteral("clerk@shop.test"));
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("passwordField")),
                         QStringLiteral("secret12"));
        QTest::mouseClick(shell->page()->findChild<BusyButton*>(QStringLiteral("signInButton")), Qt::LeftButton);

        QTRY_VERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Invalid email or password.")));
        expectTheLoginFormAlone();
    }

    // With the login keyring locked and its unlock turned down, with no default keyring at all, or
    // with a keychain that gives no answer in time, a sign-in on the server goes on to the user's
    // page with its token in memory, and says so, and why, once, in the window's language. A keychain
    // without a default keyring, or without an answer, is asked nothing.
    void aSignInTheKeychainDoesNotKeepGoesOn_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("keychainIs");
        QTest::addColumn<QString>("said");
        const QString refused = QStringLiteral(
            "The system keychain did not take the sign-in token (it is locked, or access was refused). You stay "
            "signed in until the program closes; after a restart, sign in again.");
        const QString noKeyring = QStringLiteral(
            "The system keychain has no default keyring to keep the sign-in token in. You stay signed in until "
            "the program closes; after a restart, sign in again.");
        const QString noAnswer = QStringLiteral(
            "The system keychain did not answer, so the sign-in token is not kept in it. You stay signed in "
            "until the program closes; after a restart, sign in again.");
        QTest::newRow("locked, its unlock turned down") << false << QStringLiteral("locked") << refused;
        QTest::newRow("locked, its unlock turned down, in Urdu")
            << true << QStringLiteral("locked") << refused;
        QTest::newRow("no default keyring") << false << QStringLiteral("without keyring") << noKeyring;
        QTest::newRow("no default keyring, in Urdu")
            << true << QStringLiteral("without keyring") << noKeyring;
        QTest::newRow("no answer in time") << false << QStringLiteral("silent") << noAnswer;
        QTest::newRow("no answer in time, in Urdu") << true << QStringLiteral("silent") << noAnswer;
    }

    void aSignInTheKeychainDoesNotKeepGoesOn() {
        QFETCH(bool, urdu);
        QFETCH(QString, keychainIs);
        QFETCH(QString, said);
        static int round = 0;
        ++round;
        const QString email = QStringLiteral("locked%1@shop.test").arg(round);
        server.createAccount(email, QStringLiteral("secret12"));
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->noDefaultKeyring = keychainIs == QLatin1String("without keyring");
        keychain.lock->silent = keychainIs == QLatin1String("silent");
        keychain.install(std::chrono::milliseconds(5000));
        // A run of its own: what it was told is not yet told in this one.
        TokenStore::resetForTesting();
        shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
        AppNotifier::reset();
        shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("identifierField")), email);
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("passwordField")),
                         QStringLiteral("secret12"));
        QTest::mouseClick(shell->page()->findChild<BusyButton*>(QStringLiteral("signInButton")), Qt::LeftButton);

        QTRY_VERIFY(shell->routeName() == AppRoutes::dashboard);
        QCOMPARE(shell->providers().user().currentUser()->email, email);
        QVERIFY(runTask(TokenStore::getToken()).has_value());
        QVERIFY2(ShellFixture::toastMessages().count(inLanguage(urdu, said)) == 1,
                 qPrintable(ShellFixture::toastMessages().join(QLatin1Char('|'))));
        QCOMPARE(keychain.lock->promptsShown, keychainIs == QLatin1String("locked") ? 1 : 0);
        QVERIFY(keychain.asked.isEmpty());
    }

    // A sign-out the locked keyring kept from removing its token says so; the next start, with the
    // keyring open, removes it and says that too, in the window's language.
    void anOwedRemovalDoneAtTheNextStartIsSaid_data() { addLanguageRows(); }

    void anOwedRemovalDoneAtTheNextStartIsSaid() {
        QFETCH(bool, urdu);
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->locked = false;
        keychain.install(std::chrono::milliseconds(5000));
        shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
        AppNotifier::reset();
        runTask(TokenStore::setToken(QStringLiteral("owner-token")));
        keychain.lock->locked = true;
        runTask(shell->providers().user().logout());
        const QStringList failed = ShellFixture::toastMessages();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.constFirst().endsWith(
                     inLanguage(urdu, QStringLiteral("The keychain is locked: its unlock was turned down."))),
                 qPrintable(failed.constFirst()));
        if (urdu) {
            QVERIFY2(!failed.constFirst().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(failed.constFirst()));
        }

        // The next start, with the keyring unlocked at the desktop's log-in.
        shell.reset();
        keychain.lock->locked = false;
        keychain.install(std::chrono::milliseconds(5000));
        TokenStore::resetForTesting();
        AppNotifier::reset();
        shell = std::make_unique<ShellFixture>();
        ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret12"), QStringLiteral("owner"));
        shell->open(AppRoutes::splash);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(shell->page()));
        QVERIFY(AppNotifier::overlay() && AppNotifier::overlay()->isVisible());
        QCOMPARE(ShellFixture::toastMessages(),
                 QStringList{inLanguage(urdu, QStringLiteral("The sign-in token that could not be removed earlier "
                                                             "is now removed from the system keychain."))});
        QVERIFY(keychain.entries.isEmpty());
    }
};

QTEST_MAIN(MyAppTest)
#include "my_app_test.moc"
