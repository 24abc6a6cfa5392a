#include "core/localization/app_language.h"
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/pin_pad.h"
#include "core/widgets/pin_pad_dialog.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/password_prompt.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

class PinLockScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;

    // The time the PIN wait is measured by, moved by hand.
    qint64 now = 7'000'000;

    PinLockScreen* lock() const { return qobject_cast<PinLockScreen*>(shell->page()); }

    QString waitText() const {
        return lock()->pad()->findChild<QLabel*>(QStringLiteral("pinWaitLabel"))->text();
    }

    static void tap(QWidget* pad, const QString& digits) {
        for (const QChar digit : digits) {
            QTest::mouseClick(pad->findChild<QPushButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
        }
    }

    // The owner signed in and the gate asked for the dashboard.
    void lockTheDashboard(const QString& pin) {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret1"), QStringLiteral("owner"));
        ShellFixture::setPin(pin);
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
        shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        runTask(
            PinLockScreen::route(shell->page(), SignInHolders::of(shell->providers()), AppRoutes::dashboard));
    }

private slots:
    void init() {
        env.resetDatabase();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        shell.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    // The line under the title names the signed-in account, in the language chosen.
    void lineNamesTheAccount_data() { addLanguageRows(); }

    void lineNamesTheAccount() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        lockTheDashboard(QStringLiteral("0407"));
        QVERIFY(lock());
        const QString english = QStringLiteral("Signed in as %1");
        const QString line = inLanguage(urdu, english);
        QCOMPARE(lock()->findChild<QLabel*>(QStringLiteral("pinLockLine"))->text(),
                 line.arg(QStringLiteral("owner@shop.test")));
    }

    void rightPinOpensTheTarget() {
        lockTheDashboard(QStringLiteral("0407"));
        QVERIFY(lock());
        const QLabel* line = lock()->findChild<QLabel*>(QStringLiteral("pinLockLine"));
        QCOMPARE(line->text(), QStringLiteral("Signed in as owner@shop.test"));
        // The address comes from the server: never read as markup.
        QCOMPARE(line->textFormat(), Qt::PlainText);
        tap(lock()->pad(), QStringLiteral("0407"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QVERIFY(ShellFixture::toastMessages().isEmpty());
    }

    void wrongPinEmptiesThePadAndTheNextEntryIsCheckedAgain() {
        lockTheDashboard(QStringLiteral("0407"));
        tap(lock()->pad(), QStringLiteral("1234"));
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Incorrect PIN. Try again.")});
        QVERIFY(lock());
        QCOMPARE(lock()->pad()->pin(), QString());
        QVERIFY(!lock()->isVerifying());
        tap(lock()->pad(), QStringLiteral("0407"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
    }

    // Four digits start the check; a fifth one tapped at once neither changes them nor starts another.
    void fifthDigitIsIgnored() {
        lockTheDashboard(QStringLiteral("1234"));
        PinLockScreen* screen = lock();
        QSignalSpy completed(screen->pad(), &PinPad::completed);
        tap(screen->pad(), QStringLiteral("12345"));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toString(), QStringLiteral("1234"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QVERIFY(ShellFixture::toastMessages().isEmpty());
    }

    void noPinOpensTheTargetDirectly_data() {
        QTest::addColumn<QString>("pin");
        QTest::newRow("none") << "";
        QTest::newRow("blanks only") << "    ";
    }

    void noPinOpensTheTargetDirectly() {
        QFETCH(QString, pin);
        lockTheDashboard(pin);
        QCOMPARE(shell->routeName(), AppRoutes::dashboard);
    }

    // Five wrong PINs in a row make the pad wait 30 s, showing the seconds left and refusing digits;
    // the wait outlives the lock screen; once it is over the right PIN opens the target.
    void fiveWrongPinsMakeThePadWait() {
        PinAttempts& attempts = shell->providers().settings().pinAttempts();
        attempts.setClock([this] { return now; });
        lockTheDashboard(QStringLiteral("0407"));
        for (int wrong = 1; wrong <= 4; ++wrong) {
            tap(lock()->pad(), QStringLiteral("1234"));
            QTRY_COMPARE(attempts.wrongInARow(), wrong);
            QVERIFY(!lock()->pad()->isWaiting());
        }
        tap(lock()->pad(), QStringLiteral("1234"));
        QTRY_VERIFY(lock()->pad()->isWaiting());
        QCOMPARE(waitText(), QStringLiteral("Too many wrong PINs. Try again in 30 s."));

        QSignalSpy completed(lock()->pad(), &PinPad::completed);
        tap(lock()->pad(), QStringLiteral("0407"));
        QCOMPARE(completed.count(), 0);
        QCOMPARE(lock()->pad()->pin(), QString());
        QCOMPARE(attempts.wrongInARow(), 5);

        // Leaving and opening the lock again keeps the wait, and it counts down.
        runTask(
            PinLockScreen::route(shell->page(), SignInHolders::of(shell->providers()), AppRoutes::dashboard));
        QVERIFY(lock());
        QVERIFY(lock()->pad()->isWaiting());
        now += 10'000;
        QTRY_COMPARE(waitText(), QStringLiteral("Too many wrong PINs. Try again in 20 s."));
        now += 20'000;
        QTRY_VERIFY(!lock()->pad()->isWaiting());
        tap(lock()->pad(), QStringLiteral("0407"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QCOMPARE(attempts.wrongInARow(), 0);
    }

    // The count outlives the program: the next run's lock (the holder reading the database again)
    // still waits.
    void theWaitSurvivesARestart() {
        PinAttempts& attempts = shell->providers().settings().pinAttempts();
        attempts.setClock([this] { return now; });
        lockTheDashboard(QStringLiteral("0407"));
        for (int wrong = 1; wrong <= 5; ++wrong) {
            tap(lock()->pad(), QStringLiteral("1234"));
            QTRY_COMPARE(attempts.wrongInARow(), wrong);
        }
        attempts.forget();
        now += 5'000;
        runTask(
            PinLockScreen::route(shell->page(), SignInHolders::of(shell->providers()), AppRoutes::dashboard));
        QVERIFY(lock()->pad()->isWaiting());
        QCOMPARE(waitText(), QStringLiteral("Too many wrong PINs. Try again in 25 s."));
    }

    // Ten wrong PINs in a row: the lock asks for the account's password instead of the PIN, also when
    // it is opened again in a later run; a wrong password is refused there, the right one opens the
    // target and starts the count afresh.
    void tenWrongPinsAskForThePassword() {
        PinAttempts& attempts = shell->providers().settings().pinAttempts();
        attempts.setClock([this] { return now; });
        for (int wrong = 0; wrong < 9; ++wrong) {
            attempts.recordWrong();
        }
        now += 3'600'000;
        lockTheDashboard(QStringLiteral("0407"));
        QVERIFY(!lock()->asksPassword());
        QTRY_VERIFY(!lock()->pad()->isWaiting());
        tap(lock()->pad(), QStringLiteral("1234"));
        QTRY_VERIFY(lock()->asksPassword());
        QVERIFY(!lock()->pad()->isVisible());
        QCOMPARE(ShellFixture::toastMessages().last(),
                 QStringLiteral("Too many wrong PINs. Enter your password."));

        attempts.forget();
        runTask(
            PinLockScreen::route(shell->page(), SignInHolders::of(shell->providers()), AppRoutes::dashboard));
        QVERIFY(lock()->asksPassword());
        // The pad takes nothing now, not even the right PIN.
        tap(lock()->pad(), QStringLiteral("0407"));
        QTest::qWait(50);
        QVERIFY(lock());

        PasswordPrompt* prompt = lock()->passwordPrompt();
        QTest::keyClicks(prompt->field(), QStringLiteral("not-it"));
        QTest::mouseClick(prompt->button(), Qt::LeftButton);
        QTRY_COMPARE(prompt->errorText(), QStringLiteral("Incorrect password. Try again."));
        QVERIFY(lock());
        QTest::keyClicks(prompt->field(), QStringLiteral("secret1"));
        QTest::mouseClick(prompt->button(), Qt::LeftButton);
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QCOMPARE(attempts.wrongInARow(), 0);
    }

    // A right PIN for a session without a token (no keychain kept it past a restart): while the server
    // answers, the password comes first and brings a token; without an answer the screen opens offline
    // (rightPinOpensTheTarget).
    void aSessionWithoutATokenSignsInAgainWhileTheServerAnswers() {
        DevServerFixture server;
        server.createAccount(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"));
        lockTheDashboard(QStringLiteral("0407"));
        QVERIFY(!runTask(TokenStore::getToken()));
        tap(lock()->pad(), QStringLiteral("0407"));
        QTRY_VERIFY(lock() && lock()->asksPassword());
        QVERIFY(!lock()->findChild<QPushButton*>(QStringLiteral("lostPinButton"))->isVisible());
        PasswordPrompt* prompt = lock()->passwordPrompt();
        QTest::keyClicks(prompt->field(), QStringLiteral("secret1"));
        QTest::keyClick(prompt->field(), Qt::Key_Return);
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        QVERIFY(runTask(TokenStore::getToken()).has_value());
        runTask(TokenStore::clear());
    }

    void switchAccountEndsOnTheLoginForm() {
        lockTheDashboard(QStringLiteral("0407"));
        QTest::mouseClick(lock()->findChild<QPushButton*>(QStringLiteral("switchAccountButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(shell->page()));
        QCOMPARE(AppNavigator::argumentsOf(shell->page()).value(QStringLiteral("forceForm")).toBool(), true);
        QCOMPARE(shell->navigator().depth(), 1);
        QVERIFY(!shell->providers().user().currentUser());
        QVERIFY(!Preferences::instance().contains(QString::fromLatin1(UserProvider::pinUserKey)));
        QVERIFY(!Preferences::instance().contains(QString::fromLatin1(UserProvider::currentUserKey)));
        // Nobody is left to resume with the PIN: the resume itself says so, and the form stays.
        QWidget* form = shell->page();
        QVERIFY(!runTask(PinLockScreen::tryPinOnlyEntry(form, SignInHolders::of(shell->providers()))));
        QCOMPARE(shell->page(), form);
    }

    void pinPadDialogAnswersTheDigitsOrNothing_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("completed with a leading zero") << "0042" << false;
        QTest::newRow("cancelled") << "12" << true;
    }

    void pinPadDialogAnswersTheDigitsOrNothing() {
        QFETCH(QString, digits);
        QFETCH(bool, cancel);
        QTimer::singleShot(0, this, [this, digits, cancel] {
            auto* dialog = shell->root().findChild<PinPadDialog*>(QStringLiteral("pinPadDialog"));
            QVERIFY(dialog);
            tap(dialog->pad(), digits);
            if (cancel) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pinPadDialogCancel")),
                                  Qt::LeftButton);
            }
        });
        const std::optional<QString> answer = runTask(showPinPadDialog(
            &shell->root(), QStringLiteral("Set your POS PIN"), QStringLiteral("Four digits")));
        QCOMPARE(answer, cancel ? std::nullopt : std::optional<QString>(digits));
    }
};

QTEST_MAIN(PinLockScreenTest)
#include "pin_lock_screen_test.moc"
