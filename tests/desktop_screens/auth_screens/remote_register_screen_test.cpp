/*
 * Fills in the account registration form with simulated typing and clicks, then checks what the
 * user is told, what reached the development server and which page is shown. Each test starts on a
 * newly opened form, over a reset database and with no recorded requests. One helper types the
 * values and the create button submits them; the count of recorded registrations tells a refusal
 * made on this computer from one made by the server. Requests still running are waited for before
 * the shell goes away.
 */
#include "core/network/api_client.h"
#include "core/shell/app_routes.h"
#include "core/localization/app_language.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/auth_illustration.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/remote_register_screen.h"
#include "providers/user_provider.h"
#include "services/local_user_service.h"
#include "support/dev_server_fixture.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QtTest>
#include <memory>

class RemoteRegisterScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One server lives through all the tests, so init has to clear its recorded requests and
    // faults. Declared before the shell, it is also destroyed after it.
    DevServerFixture server;
    std::unique_ptr<ShellFixture> shell;

    // Looks in the page shown at the moment of the call and gives null when that page has no such
    // field, so the result must not be kept across a navigation.
    IconLineEdit* field(const char* name) const { return shell->page()->findChild<IconLineEdit*>(name); }
    BusyButton* create() const {
        return shell->page()->findChild<BusyButton*>(QStringLiteral("createAccountButton"));
    }

    // Matches by the end of the path, so the prefix before it does not matter: /x/auth/register
    // adds 1, /x/auth/login adds 0.
    int registrations() const {
        int count = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            count += request.path.endsWith(QLatin1String("/auth/register")) ? 1 : 0;
        }
        return count;
    }

    // Types into the fields as they stand, so it expects an empty form; an empty string leaves its
    // field untouched.
    void fill(const QString& name, const QString& username, const QString& email, const QString& password,
              const QString& confirm, bool terms) {
        QTest::keyClicks(field("nameField"), name);
        QTest::keyClicks(field("usernameField"), username);
        QTest::keyClicks(field("emailField"), email);
        QTest::keyClicks(field("passwordField"), password);
        QTest::keyClicks(field("confirmField"), confirm);
        if (terms) {
            // Without a point the click goes to the widget's centre, which may lie outside the box
            // and its label when the layout stretches the widget; a check box does not toggle
            // there.
            QTest::mouseClick(shell->page()->findChild<QCheckBox*>(QStringLiteral("termsCheck")),
                              Qt::LeftButton, {}, QPoint(6, 6));
        }
    }

private slots:
    void init() {
        env.resetDatabase();
        server.clearRequests();
        server.faults().clear();
        shell = std::make_unique<ShellFixture>();
        shell->open(AppRoutes::remoteRegister);
        QVERIFY(qobject_cast<RemoteRegisterScreen*>(shell->page()));
    }

    void cleanup() {
        // Runs the event loop until no request is open, while the shell still exists; a late one
        // could otherwise be recorded during the next test and spoil its count.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        shell.reset();
    }

    // Checks made before anything is sent; the form keeps what was typed.
    void validation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<QString>("warning");

        QTest::newRow("no name") << ""
                                 << "ayesha"
                                 << "a@shop.test"
                                 << "secret12"
                                 << "secret12" << true << "Please fill all fields";
        QTest::newRow("no username") << "Ayesha"
                                     << ""
                                     << "a@shop.test"
                                     << "secret12"
                                     << "secret12" << true << "Please fill all fields";
        QTest::newRow("no email") << "Ayesha"
                                  << "ayesha"
                                  << ""
                                  << "secret12"
                                  << "secret12" << true << "Please fill all fields";
        // Both passwords are empty and therefore equal, so the answer has to come from the check
        // for missing fields.
        QTest::newRow("no password") << "Ayesha"
                                     << "ayesha"
                                     << "a@shop.test"
                                     << ""
                                     << "" << true << "Please fill all fields";
        // An empty confirmation is reported as a mismatch, not as a missing field.
        QTest::newRow("empty confirmation") << "Ayesha"
                                            << "ayesha"
                                            << "a@shop.test"
                                            << "secret12"
                                            << "" << true << "Passwords do not match";
        QTest::newRow("confirmation with a trailing blank")
            << "Ayesha"
            << "ayesha"
            << "a@shop.test"
            << "secret12"
            << "secret12 " << true << "Passwords do not match";
        QTest::newRow("terms not accepted") << "Ayesha"
                                            << "ayesha"
                                            << "a@shop.test"
                                            << "secret12"
                                            << "secret12" << false << "Please accept terms and privacy";
    }

    void validation() {
        QFETCH(QString, name);
        QFETCH(QString, username);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, terms);
        QFETCH(QString, warning);
        fill(name, username, email, password, confirm, terms);
        QTest::mouseClick(create(), Qt::LeftButton);
        // Compared right after the click with no waiting, so the warning has to be raised within
        // the click itself.
        QCOMPARE(ShellFixture::toastMessages(), QStringList{warning});
        QCOMPARE(registrations(), 0);
        QCOMPARE(field("emailField")->text(), email);
        QCOMPARE(field("confirmField")->text(), confirm);
        QCOMPARE(shell->routeName(), AppRoutes::remoteRegister);
    }

    void successStoresTheOwnerAndOpensTheLogin() {
        fill(QStringLiteral(" Ayesha Rahman "), QStringLiteral("ayesha"), QStringLiteral("ayesha@shop.test"),
             QStringLiteral("secret12"), QStringLiteral("secret12"), true);
        QTest::mouseClick(create(), Qt::LeftButton);
        // The button is disabled within the first click, so the second one must do nothing; the
        // single registration counted below proves it.
        QVERIFY(!create()->isEnabled());
        QTest::mouseClick(create(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(shell->page()));
        // Depth 1 means the login replaced the form instead of being put on top of it, so there is
        // no way back to it.
        QCOMPARE(shell->navigator().depth(), 1);
        QCOMPARE(registrations(), 1);
        QVERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Registered successfully!")));
        QVERIFY(LocalUserService::instance().ownerExists());
        // The owner signs in on the login: no session is stored yet.
        QVERIFY(!Preferences::instance().contains(QString::fromLatin1(UserProvider::currentUserKey)));
    }

    // The welcome beside the form names the program, in either language.
    void welcomeNamesTheProgram_data() {
        QTest::addColumn<bool>("urdu");
        QTest::newRow("English") << false;
        QTest::newRow("Urdu") << true;
    }

    void welcomeNamesTheProgram() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // init opened the page before the language was chosen, so it is opened again to be built
        // in that language.
        shell->open(AppRoutes::remoteRegister);
        const auto* illustration = shell->page()->findChild<AuthIllustration*>();
        const QString title = illustration ? illustration->title() : QString();
        // A failing check returns from the function at once and cleanup does not touch the
        // language, so English is put back before the first check.
        Lang::setCurrent(AppLanguage::en);
        QVERIFY(illustration);
        QVERIFY2(title.contains(urdu ? Lang::urduTable().value(QStringLiteral("Vazurir POS"))
                                     : QStringLiteral("Vazurir POS")),
                 qPrintable(title));
    }

    void refusalShowsTheReasonAndKeepsTheForm_data() {
        QTest::addColumn<bool>("localUsername");
        QTest::addColumn<QString>("toast");
        QTest::newRow("username already here") << true << "Username already taken";
        QTest::newRow("server refuses") << false << "The password must be at least 6 characters.";
    }

    void refusalShowsTheReasonAndKeepsTheForm() {
        QFETCH(bool, localUsername);
        QFETCH(QString, toast);
        QString password = QStringLiteral("secret12");
        if (localUsername) {
            // Only the username clashes with the form: the email differs, so the refusal cannot
            // come from it.
            User taken;
            taken.name = QStringLiteral("Taken");
            taken.email = QStringLiteral("taken@shop.test");
            taken.username = QStringLiteral("ayesha");
            taken.password = QStringLiteral("secret12");
            taken.role = QStringLiteral("staff");
            taken.parentId = 5;
            QCoro::waitFor(LocalUserService::instance().registerUser(taken));
        } else {
            // Three characters, under the server's minimum of 6; the form itself lets them
            // through, as the one request counted below shows.
            password = QStringLiteral("abc");
        }
        fill(QStringLiteral("Ayesha"), QStringLiteral("ayesha"), QStringLiteral("refused@shop.test"),
             password, password, true);
        QTest::mouseClick(create(), Qt::LeftButton);
        QTRY_VERIFY(!ShellFixture::toastMessages().isEmpty());
        QCOMPARE(ShellFixture::toastMessages().constLast(), toast);
        QCOMPARE(registrations(), localUsername ? 0 : 1);
        QCOMPARE(shell->routeName(), AppRoutes::remoteRegister);
        QCOMPARE(field("passwordField")->text(), password);
        QVERIFY(create()->isEnabled());
    }
};

QTEST_MAIN(RemoteRegisterScreenTest)
#include "remote_register_screen_test.moc"
