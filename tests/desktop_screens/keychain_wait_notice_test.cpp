#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/keychain_prompt_wait.h"
#include "core/security/memory_secure_store.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/keychain_wait_notice.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/locale_provider.h"
#include "providers/user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/fake_keychain.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
constexpr std::chrono::milliseconds keychainLimit{5000};
const QString password = QStringLiteral("secret12");

// What waits for the keychain.
enum class Step { Start, SignIn, Logout };
} // namespace

Q_DECLARE_METATYPE(Step)

// While a start, a sign-in or a Logout waits for the keychain's unlock prompt, the window says so
// over the page the user sees (the splash, the login page, the page the Logout came from); the
// sentence goes once the prompt is answered, whichever way, and the step goes on. A step on an open
// keychain says nothing.
class KeychainWaitNoticeTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    ScriptedKeychain keychain;
    std::shared_ptr<KeychainLockRecord> lock;
    std::unique_ptr<ShellFixture> shell;

    KeychainWaitNotice* notice() const { return shell->root().findChild<KeychainWaitNotice*>(); }

    // The keychain of a new run, with its collection open until the test locks it.
    void newRun() {
        keychain.install(keychainLimit);
        TokenStore::resetForTesting();
        shell = std::make_unique<ShellFixture>();
    }

    // Sets up what the step needs on an open keychain, and starts the step.
    void startStep(Step step, const QString& email, bool urdu) {
        switch (step) {
        case Step::Start: {
            // An earlier run's Logout left its token in the locked keyring: this start removes it.
            keychain.entries.insert(QString::fromLatin1(TokenStore::tokenKey), QStringLiteral("earlier-run"));
            Preferences::instance().setValue(QString::fromLatin1(TokenStore::removalOwedKey), true);
            ShellFixture::addUser(email, password, QStringLiteral("owner"));
            lock->locked = lockedAtTheStep;
            shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
            shell->openWithoutWaiting(AppRoutes::splash);
            break;
        }
        case Step::SignIn:
            shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
            shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
            lock->locked = lockedAtTheStep;
            QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("identifierField")),
                             email);
            QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("passwordField")),
                             password);
            QTest::mouseClick(shell->page()->findChild<BusyButton*>(QStringLiteral("signInButton")),
                              Qt::LeftButton);
            break;
        case Step::Logout: {
            QVERIFY(runTask(shell->providers().user().loginUser(email, password, false)));
            QVERIFY(keychain.entries.contains(QString::fromLatin1(TokenStore::tokenKey)));
            shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
            shell->open(AppRoutes::dashboard);
            lock->locked = lockedAtTheStep;
            auto* logout = shell->page()->findChild<QPushButton*>(QStringLiteral("sideMenu:Logout"));
            QVERIFY(logout);
            logout->click();
            break;
        }
        }
    }

    // The page the step waits on, and the page it goes on to.
    static bool onItsPage(Step step, QWidget* page) {
        switch (step) {
        case Step::Start:
            return qobject_cast<SplashScreen*>(page) != nullptr;
        case Step::SignIn:
            return qobject_cast<LoginScreen*>(page) != nullptr;
        case Step::Logout:
            return qobject_cast<DashboardScreen*>(page) != nullptr;
        }
        return false;
    }

    static QString routeAfter(Step step) {
        return step == Step::SignIn ? AppRoutes::dashboard : AppRoutes::login;
    }

    bool lockedAtTheStep = true;

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        keychain = ScriptedKeychain::overOpenCollection();
        lock = keychain.lock;
        lock->answer = KeychainLockRecord::Answer::Later;
        newRun();
    }

    // A row that failed while its step waited at the prompt: the prompt is turned down, and the step
    // ends, before the window and the keychain go.
    void cleanup() {
        QVERIFY(QTest::qWaitFor(
            [this] {
                lock->answerOpenPrompt(KeychainLockRecord::Answer::TurnsDown);
                return !KeychainPromptWait::instance().waiting();
            },
            10000));
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        if (shell) {
            shell->providers().locale().setLanguage(AppLanguage::en);
        }
        shell.reset();
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
    }

    void theWaitIsSaidUntilThePromptIsAnswered_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<KeychainLockRecord::Answer>("answer");
        QTest::addColumn<bool>("urdu");
        using Answer = KeychainLockRecord::Answer;
        QTest::newRow("a start, unlocked") << Step::Start << Answer::Unlocks << false;
        QTest::newRow("a start, turned down") << Step::Start << Answer::TurnsDown << false;
        QTest::newRow("a sign-in, unlocked") << Step::SignIn << Answer::Unlocks << false;
        QTest::newRow("a sign-in, turned down, in Urdu") << Step::SignIn << Answer::TurnsDown << true;
        QTest::newRow("a Logout, unlocked, in Urdu") << Step::Logout << Answer::Unlocks << true;
        QTest::newRow("a Logout, turned down") << Step::Logout << Answer::TurnsDown << false;
    }

    void theWaitIsSaidUntilThePromptIsAnswered() {
        QFETCH(Step, step);
        QFETCH(KeychainLockRecord::Answer, answer);
        QFETCH(bool, urdu);
        static int round = 0;
        const QString email = QStringLiteral("wait%1@shop.test").arg(++round);
        server.createAccount(email, password);
        lockedAtTheStep = true;
        startStep(step, email, urdu);

        QTRY_COMPARE(lock->promptsOnScreen, 1);
        QVERIFY(notice());
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(), inLanguage(urdu, QString::fromLatin1(KeychainWaitNotice::sentence)));
        QVERIFY2(onItsPage(step, shell->page()), qPrintable(shell->routeName()));

        lock->answerOpenPrompt(answer);
        QTRY_VERIFY(!notice()->isVisible());
        QTRY_COMPARE(shell->routeName(), routeAfter(step));
        QVERIFY(!notice()->isVisible());
        QCOMPARE(lock->promptsShown, 1);
    }

    // On an open keychain, each step is a quick job: nothing is said.
    void anOpenKeychainSaysNothing_data() {
        QTest::addColumn<Step>("step");
        QTest::newRow("a start") << Step::Start;
        QTest::newRow("a sign-in") << Step::SignIn;
        QTest::newRow("a Logout") << Step::Logout;
    }

    void anOpenKeychainSaysNothing() {
        QFETCH(Step, step);
        static int round = 0;
        const QString email = QStringLiteral("open%1@shop.test").arg(++round);
        server.createAccount(email, password);
        lockedAtTheStep = false;
        QSignalSpy waits(&KeychainPromptWait::instance(), &KeychainPromptWait::waitingChanged);
        startStep(step, email, false);
        QTRY_COMPARE(shell->routeName(), routeAfter(step));
        QCOMPARE(waits.count(), 0);
        QVERIFY(!notice()->isVisible());
        QCOMPARE(lock->promptsShown, 0);
    }
};

QTEST_MAIN(KeychainWaitNoticeTest)
#include "keychain_wait_notice_test.moc"
