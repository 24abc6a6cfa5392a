#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/keychain_lock.h"
#include "core/security/keychain_secure_store.h"
#include "core/security/keychain_wait.h"
#include "core/security/memory_secure_store.h"
#include "core/security/secure_store.h"
#include "core/security/token_events.h"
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
#include "support/manual_run_alarm.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QList>
#include <QPushButton>
#include <QSignalSpy>
#include <QVariant>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {
// Never reached in a row: a job held by the keychain ends when the test lets it go.
constexpr std::chrono::milliseconds keychainLimit = std::chrono::minutes(10);
const QString password = QStringLiteral("secret12");

// What waits for the keychain.
enum class Step { Start, SignIn, Logout };
// What of the keychain gives no answer: the look at its lock, or the first job.
enum class Held { Look, Job };

// How often a wait for the keychain's answer began or ended, of those the spy saw.
int answerWaitsIn(const QSignalSpy& changes) {
    return static_cast<int>(std::count_if(changes.begin(), changes.end(), [](const QList<QVariant>& change) {
        return change.constFirst().value<KeychainWait::Kind>() == KeychainWait::Kind::Answer;
    }));
}
} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Held)

// While a start, a sign-in or a Logout waits for the keychain, the window says so over the page the
// user sees (the splash, the login page, the page the Logout came from), in the language of the
// moment: at once while its unlock prompt is up, and after a moment while a call gets no answer.
// The card goes once the prompt is answered, or the call ends, and the step goes on. A keychain that
// gave no answer is not waited for again in the run. A step whose calls are answered at once says
// nothing.
class KeychainWaitNoticeTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    ScriptedKeychain keychain;
    std::shared_ptr<KeychainLockRecord> lock;
    std::unique_ptr<ShellFixture> shell;
    // The card's moment, rung by the test.
    ManualRunAlarm* moment = nullptr;
    // The step the row started last, and where it goes on to.
    std::optional<Step> started;
    // Windows whose step did not end in a row's cleanup: kept, so that nothing of them is freed
    // under a step that goes on later.
    std::vector<std::unique_ptr<ShellFixture>> unfinished;

    KeychainWaitNotice* notice() const { return shell->root().findChild<KeychainWaitNotice*>(); }

    // The keychain of a new run, with its collection open until the test locks it.
    void newRun() {
        keychain.install(keychainLimit);
        TokenStore::resetForTesting();
        shell = std::make_unique<ShellFixture>();
        moment = new ManualRunAlarm;
        notice()->setMomentAlarm(std::unique_ptr<RunAlarm>(moment));
    }

    void chooseLanguage(bool urdu) {
        shell->providers().locale().setLanguage(urdu ? AppLanguage::ur : AppLanguage::en);
    }

    // Sets up what the step needs on an open keychain, and starts the step.
    void startStep(Step step, const QString& email, bool urdu) {
        switch (step) {
        case Step::Start: {
            // An earlier run's Logout left its token in the keyring: this start removes it.
            keychain.entries.insert(QString::fromLatin1(TokenStore::tokenKey), QStringLiteral("earlier-run"));
            Preferences::instance().setValue(QString::fromLatin1(TokenStore::removalOwedKey), true);
            ShellFixture::addUser(email, password, QStringLiteral("owner"));
            atTheStep();
            chooseLanguage(urdu);
            started = step;
            shell->openWithoutWaiting(AppRoutes::splash);
            break;
        }
        case Step::SignIn:
            chooseLanguage(urdu);
            shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
            atTheStep();
            started = step;
            signIn(email);
            break;
        case Step::Logout: {
            QVERIFY(runTask(shell->providers().user().loginUser(email, password, false)));
            QVERIFY(keychain.entries.contains(QString::fromLatin1(TokenStore::tokenKey)));
            chooseLanguage(urdu);
            shell->open(AppRoutes::dashboard);
            atTheStep();
            started = step;
            logOut();
            break;
        }
        }
    }

    // What the keychain does from the step on.
    void atTheStep() {
        lock->locked = lockedAtTheStep;
        lock->holdsLooks = held == Held::Look;
        keychain.holdsJobs = held == Held::Job;
    }

    void signIn(const QString& email) {
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("identifierField")), email);
        QTest::keyClicks(shell->page()->findChild<IconLineEdit*>(QStringLiteral("passwordField")), password);
        QTest::mouseClick(shell->page()->findChild<BusyButton*>(QStringLiteral("signInButton")),
                          Qt::LeftButton);
    }

    void logOut() {
        auto* logout = shell->page()->findChild<QPushButton*>(QStringLiteral("sideMenu:Logout"));
        QVERIFY(logout);
        logout->click();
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

    // The step that follows on the page a step went on to: a sign-in on the login page, a Logout on
    // the dashboard.
    static Step nextOn(Step step) { return step == Step::SignIn ? Step::Logout : Step::SignIn; }

    // Whether the step the row started has ended: nothing of it waits on the keychain, it shows the
    // page it goes on to, and no request of it is in flight. Told by the keychain, the page and the
    // network alone, whatever the card does.
    bool stepEnded() const {
        return keychain.callsUnfinished() == 0 && (!started || shell->routeName() == routeAfter(*started)) &&
               ApiClient::requestsInFlight() == 0;
    }

    bool lockedAtTheStep = true;
    std::optional<Held> held;

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        keychain = ScriptedKeychain::overOpenCollection();
        lock = keychain.lock;
        lock->answer = KeychainLockRecord::Answer::Later;
        lockedAtTheStep = true;
        held.reset();
        started.reset();
        newRun();
    }

    // A row that failed while its step waited on the keychain: the keychain lets go of all it holds
    // (a prompt left up is turned down, a held look or job runs out of time) until the step has
    // ended, before the window and the keychain go. A step that does not end keeps its window.
    void cleanup() {
        const bool ended = QTest::qWaitFor(
            [this] {
                keychain.releaseAll();
                return stepEnded();
            },
            10000);
        if (shell) {
            shell->providers().locale().setLanguage(AppLanguage::en);
        }
        if (ended) {
            shell.reset();
        } else {
            unfinished.push_back(std::move(shell));
        }
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        QVERIFY2(ended, "the row's step did not end");
    }

    void cleanupTestCase() { unfinished.clear(); }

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

    // The prompt is said at once, with its own sentence, without waiting for the moment.
    void theWaitIsSaidUntilThePromptIsAnswered() {
        QFETCH(Step, step);
        QFETCH(KeychainLockRecord::Answer, answer);
        QFETCH(bool, urdu);
        static int round = 0;
        const QString email = QStringLiteral("wait%1@shop.test").arg(++round);
        server.createAccount(email, password);
        startStep(step, email, urdu);

        QTRY_COMPARE(lock->promptsOnScreen, 1);
        QVERIFY(notice());
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(), inLanguage(urdu, QString::fromLatin1(KeychainWaitNotice::promptSentence)));
        QVERIFY2(onItsPage(step, shell->page()), qPrintable(shell->routeName()));
        QVERIFY(!moment->isArmed());

        lock->answerOpenPrompt(answer);
        QTRY_VERIFY(!notice()->isVisible());
        QTRY_COMPARE(shell->routeName(), routeAfter(step));
        QTRY_VERIFY(stepEnded());
        QVERIFY(!notice()->isVisible());
        QCOMPARE(lock->promptsShown, 1);
    }

    // A look at the lock, or a job, that gets no answer is said once it has waited a moment, with
    // a sentence of its own, until it runs out of time; the step then goes on. The keychain is not
    // waited for again in the run: the next step asks it nothing, and nothing is said, but that the
    // token is kept in memory (once).
    void anUnansweredKeychainIsSaidAfterAMoment_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<Held>("what");
        QTest::addColumn<bool>("urdu");
        QTest::newRow("a start, its look") << Step::Start << Held::Look << false;
        QTest::newRow("a start, its job, in Urdu") << Step::Start << Held::Job << true;
        QTest::newRow("a sign-in, its look, in Urdu") << Step::SignIn << Held::Look << true;
        QTest::newRow("a sign-in, its job") << Step::SignIn << Held::Job << false;
        QTest::newRow("a Logout, its look") << Step::Logout << Held::Look << false;
        QTest::newRow("a Logout, its job, in Urdu") << Step::Logout << Held::Job << true;
    }

    void anUnansweredKeychainIsSaidAfterAMoment() {
        QFETCH(Step, step);
        QFETCH(Held, what);
        QFETCH(bool, urdu);
        static int round = 0;
        const QString email = QStringLiteral("silent%1@shop.test").arg(++round);
        const auto account = server.createAccount(email, password);
        if (step == Step::Start) {
            // The computer is the shop's: the sign-in after the start is let in.
            ShellFixture::bindShop(account.id);
        }
        lockedAtTheStep = false;
        held = what;
        QSignalSpy toldKeptInMemory(&TokenEvents::instance(), &TokenEvents::keptWithoutAnswer);
        startStep(step, email, urdu);

        QTRY_COMPARE(keychain.heldCalls(), 1);
        QVERIFY(onItsPage(step, shell->page()));
        QVERIFY(!notice()->isVisible());
        QVERIFY(moment->ring());
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(), inLanguage(urdu, QString::fromLatin1(KeychainWaitNotice::answerSentence)));
        QVERIFY2(onItsPage(step, shell->page()), qPrintable(shell->routeName()));

        // Its time runs out.
        keychain.releaseAll();
        QTRY_COMPARE(shell->routeName(), routeAfter(step));
        QTRY_VERIFY(stepEnded());
        QVERIFY(!notice()->isVisible());

        // The next step of the run asks nothing of the keychain, and waits for nothing.
        const qsizetype jobs = keychain.asked.size();
        const int looks = lock->looks;
        const int armings = moment->armings();
        QSignalSpy waits(&KeychainWait::instance(), &KeychainWait::waitingChanged);
        const Step next = nextOn(step);
        started = next;
        if (next == Step::SignIn) {
            signIn(email);
        } else {
            logOut();
        }
        QTRY_COMPARE(shell->routeName(), routeAfter(next));
        QTRY_VERIFY(stepEnded());
        QCOMPARE(keychain.asked.size(), jobs);
        QCOMPARE(lock->looks, looks);
        QCOMPARE(answerWaitsIn(waits), 0);
        QCOMPARE(moment->armings(), armings);
        QVERIFY(!notice()->isVisible());
        QTRY_COMPARE(toldKeptInMemory.count(), 1);
        QCOMPARE(lock->promptsShown, 0);
    }

    // The card says what it says in the language chosen while it is up.
    void theCardFollowsALanguageChange_data() {
        QTest::addColumn<bool>("prompt"); // else: a job that gets no answer
        QTest::newRow("the unlock prompt") << true;
        QTest::newRow("a job without answer") << false;
    }

    void theCardFollowsALanguageChange() {
        QFETCH(bool, prompt);
        const QString email = QStringLiteral("language%1@shop.test").arg(prompt ? 1 : 2);
        server.createAccount(email, password);
        lockedAtTheStep = prompt;
        if (!prompt) {
            held = Held::Job;
        }
        startStep(Step::SignIn, email, false);
        const QString sentence = QString::fromLatin1(prompt ? KeychainWaitNotice::promptSentence
                                                            : KeychainWaitNotice::answerSentence);
        if (prompt) {
            QTRY_COMPARE(lock->promptsOnScreen, 1);
        } else {
            QTRY_COMPARE(keychain.heldCalls(), 1);
            QVERIFY(moment->ring());
        }
        QCOMPARE(notice()->text(), sentence);
        chooseLanguage(true);
        QCOMPARE(notice()->text(), inLanguage(true, sentence));
        QVERIFY(notice()->isVisible());
        chooseLanguage(false);
        QCOMPARE(notice()->text(), sentence);

        keychain.releaseAll();
        QTRY_COMPARE(shell->routeName(), routeAfter(Step::SignIn));
        QTRY_VERIFY(stepEnded());
        QVERIFY(!notice()->isVisible());
    }

    // On an open keychain, each step's calls are answered at once: the moment each began is given
    // up at its answer, and nothing is said.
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
        startStep(step, email, false);
        QTRY_COMPARE(shell->routeName(), routeAfter(step));
        QTRY_VERIFY(stepEnded());
        QVERIFY(moment->armings() > 0);
        QVERIFY(!moment->ring());
        QVERIFY(!notice()->isVisible());
        QCOMPARE(lock->promptsShown, 0);
    }
};

QTEST_MAIN(KeychainWaitNoticeTest)
#include "keychain_wait_notice_test.moc"
