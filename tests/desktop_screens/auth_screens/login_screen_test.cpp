/*
 * Drives the sign-in page inside a whole application shell with typed keys and mouse clicks, then
 * checks the route, toasts, dialogs and current user that follow. A case first prepares its
 * accounts, either on a development server or straight in the local database, along with any
 * preferences, server faults or dead server address it needs. It then opens the form, types,
 * clicks and waits for the outcome. The order matters, because init clears the state the cases
 * share before it builds the shell, and cleanup lets requests finish before it takes the shell
 * down.
 */
#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/icon_line_edit.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "support/dev_server_fixture.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>

class LoginScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Members are destroyed in reverse order of declaration, so the environment outlives the
    // server, and both outlive the shell that uses them.
    DevServerFixture server;
    std::unique_ptr<ShellFixture> shell;
    // Not set back between cases, since an email used once stays taken on the server.
    int accounts = 0;

    // The server keeps its accounts for the whole run: every case signs up an owner of its own.
    QString newOwner(const QString& password) {
        const QString email = QStringLiteral("owner%1@shop.test").arg(++accounts);
        server.createAccount(email, password);
        return email;
    }

    // Searches the page shown at the moment of the call, and gives null if that page has no such
    // field. Look a field up again after a route change rather than keep the pointer.
    IconLineEdit* field(const char* name) const { return shell->page()->findChild<IconLineEdit*>(name); }
    BusyButton* signIn() const {
        return shell->page()->findChild<BusyButton*>(QStringLiteral("signInButton"));
    }

    // With forceForm the form stays even where a PIN and an open session would lead to the lock
    // screen, as pinOnlyResume checks.
    void openForm() {
        shell->open(AppRoutes::login, {{QStringLiteral("forceForm"), true}});
        QVERIFY(qobject_cast<LoginScreen*>(shell->page()));
    }

    // Key clicks add to what a field already holds, so the typed text is exact only when the form
    // opens empty. The saved email is removed in init for that reason.
    void type(const QString& identifier, const QString& password) {
        QTest::keyClicks(field("identifierField"), identifier);
        QTest::keyClicks(field("passwordField"), password);
    }

    // Matches the end of the path, so whatever comes before /auth/login makes no difference.
    // Requests answered by a set fault are counted too, which signInCannotBeStartedTwice relies
    // on.
    QStringList loginRequests() const {
        QStringList paths;
        for (const DevRecordedRequest& request : server.requests()) {
            if (request.path.endsWith(QLatin1String("/auth/login"))) {
                paths << request.path;
            }
        }
        return paths;
    }

private slots:
    // Preferences and the server live longer than a case, so a remembered email, an open session
    // or a fault would otherwise reach the next one. The shell is built last, to start from the
    // emptied state.
    void init() {
        env.resetDatabase();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::rememberMeKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::savedEmailKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        Preferences::instance().remove(QString::fromLatin1(UserProvider::pinUserKey));
        server.faults().clear();
        server.clearRequests();
        shell = std::make_unique<ShellFixture>();
    }

    // Answers still on their way could arrive at a shell already gone, so the requests are waited
    // for first. The language is shared by the whole program and would carry over into the next
    // case.
    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        shell.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    // An owner's first sign-in on an empty computer whose backup holds the shop: the restore offer,
    // then the dashboard.
    void serverSignInOffersTheRestoreThenOpensTheDashboard_data() {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("leftOut"); // the backup holds a second category of the same name
        // Left empty where no restore toast is looked for: nothing was restored, or the result is
        // read from a dialog instead.
        QTest::addColumn<QString>("restoreToast");
        QTest::newRow("not now") << false << false << QString();
        QTest::newRow("restore") << true << false << "Restored 2 records"; // the owner and one category
        QTest::newRow("restore, a row left out") << true << true << QString();
    }

    // One path serves three rows: the offer is answered, the result dialog is closed if a row was
    // left out, and the dashboard must follow in each of them.
    void serverSignInOffersTheRestoreThenOpensTheDashboard() {
        QFETCH(bool, restore);
        QFETCH(bool, leftOut);
        QFETCH(QString, restoreToast);
        const QString email = newOwner(QStringLiteral("secret12"));
        server.inServer([&email, leftOut](DevAccountServer& dev) {
            const qint64 shop = dev.store().accountByEmail(email)->id;
            // With leftOut the loop runs twice and stores two categories named Tea. The server's
            // store takes both, and it is the restore on this computer that keeps one and names
            // the other.
            for (int copies = leftOut ? 2 : 1; copies > 0; --copies) {
                dev.store().insert(
                    shop, QStringLiteral("categories"),
                    QJsonObject{{"name", "Tea"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}});
            }
        });
        openForm();
        type(QStringLiteral("  ") + email.toUpper() + QStringLiteral(" "), QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);

        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog"))) !=
                        nullptr &&
                    dialog->isVisible());
        // The restore's steps show over the window while it runs (the window keeps turning under
        // them); Esc does not take them away.
        bool progressShown = false;
        bool keptAfterEscape = false;
        // An interval of 0 fires on each turn of the event loop, so a progress dialog that shows
        // only briefly is not missed between two polls of a waiting check. The timer is declared
        // after the two flags its handler writes, so it is gone before them if a check returns
        // early.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* progress = shell->root().findChild<QDialog*>(QStringLiteral("restoreProgressDialog"));
            if (!progressShown && progress && progress->isVisible()) {
                // Set before the key is sent, so Esc goes out once even if the timer fires again
                // meanwhile.
                progressShown = true;
                QTest::keyClick(progress, Qt::Key_Escape);
                keptAfterEscape = progress->isVisible();
            }
        });
        watch.start();
        // The watch is already running here, because the progress dialog may come and go soon
        // after the click.
        QTest::mouseClick(dialog->findChild<QPushButton*>(restore ? "restoreAccept" : "restoreNotNow"),
                          Qt::LeftButton);
        if (leftOut) {
            // The row left out is named over the sign-in page, which waits until the owner closes it.
            QDialog* result = nullptr;
            // Allows 10 seconds, more than the usual 5 of a waiting check, as the restore has to
            // run to its end first.
            QTRY_VERIFY_WITH_TIMEOUT(
                (result = shell->root().findChild<QDialog*>(QStringLiteral("restoreResultDialog"))) != nullptr &&
                    result->isVisible(),
                10000);
            const auto* listed = result->findChild<QListView*>(QStringLiteral("messageList"));
            QVERIFY(listed != nullptr);
            // Two rows of the same name were stored and one was kept, so exactly one message is
            // listed.
            QCOMPARE(listed->model()->rowCount(), 1);
            QCOMPARE(listed->model()->index(0, 0).data().toString(),
                     QStringLiteral("Category Tea: another category has the name Tea"));
            // A page that did not wait for the dialog would need some time to move on. Without
            // this pause the two checks below could pass before it had done so.
            QTest::qWait(300);
            QVERIFY(result->isVisible());
            QCOMPARE(shell->routeName(), AppRoutes::login);
            QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("restoreResultOk")), Qt::LeftButton);
        }

        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        watch.stop();
        // Both flags must equal restore: "not now" has to show no progress dialog at all, and a
        // restore has to show one that is still there after Esc.
        QCOMPARE(progressShown, restore);
        QCOMPARE(keptAfterEscape, restore);
        // Waited for, since a closed dialog may be deleted only on a later turn of the event loop.
        QTRY_VERIFY(shell->root().findChild<QDialog*>(QStringLiteral("restoreProgressDialog")) == nullptr);
        const QStringList toasts = ShellFixture::toastMessages();
        QVERIFY2(toasts.contains(QStringLiteral("Login successful!")), qPrintable(toasts.join('|')));
        if (!restoreToast.isEmpty()) {
            QVERIFY2(toasts.contains(restoreToast), qPrintable(toasts.join('|')));
        }
        QCOMPARE(shell->providers().user().currentUser()->email, email);
    }

    // A brand-new account has nothing in its backup: no offer.
    void aNewAccountIsNotOfferedARestore() {
        const QString email = newOwner(QStringLiteral("secret12"));
        openForm();
        type(email, QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        // An offer that came late would show only after the dashboard opens, so its absence is
        // checked after a short wait.
        QTest::qWait(200);
        QVERIFY(shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog")) == nullptr);
    }

    // While the backup downloads to be looked at, the page says so and how much of it has come (the
    // answer held after its first bytes), and the sign-in cannot be started again; the words go when
    // the question is asked, or when the download fails, which is said.
    void theBackupDownloadShowsHowMuchHasCome_data() {
        QTest::addColumn<int>("status");
        // The number of bytes let through before the answer is held. It has to be more than none
        // and less than the whole answer, because the case expects a share strictly between 0 and
        // 100 percent.
        QTest::addColumn<qint64>("sentBeforeHold");
        QTest::addColumn<QString>("failureToast");
        QTest::newRow("the question follows") << 0 << qint64(200) << QString();
        QTest::newRow("the download fails")
            << 500 << qint64(10)
            << "Your cloud backup could not be checked (Full sync failed). You can restore it from Settings.";
    }

    // The held answer freezes the sign-in halfway, so the page can be looked at without racing the
    // download. Opening the hold then lets it run on to the question or to the failure.
    void theBackupDownloadShowsHowMuchHasCome() {
        QFETCH(int, status);
        QFETCH(qint64, sentBeforeHold);
        QFETCH(QString, failureToast);
        const QString email = newOwner(QStringLiteral("secret12"));
        server.inServer([&email](DevAccountServer& dev) {
            dev.store().insert(dev.store().accountByEmail(email)->id, QStringLiteral("categories"),
                               QJsonObject{{"name", "Tea"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}});
        });
        // Shared between the case, the fault and the scope guard, so the hold exists for as long
        // as one of them may still use it.
        const auto hold = std::make_shared<DevHold>();
        DevFault held;
        held.status = status;
        held.hold = hold;
        held.sentBeforeHold = sentBeforeHold;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), held);
        // A check that fails leaves no answer held for the cases after it.
        const auto openAtTheEnd = qScopeGuard([hold] { hold->open(); });
        openForm();
        type(email, QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);

        // The label may be deleted with the page once the dashboard opens. The guarded pointer
        // then turns null, which the watch below counts as the words being gone.
        const QPointer<QLabel> look = shell->page()->findChild<QLabel*>(QStringLiteral("backupLookStatus"));
        QVERIFY(look);
        // The group captures the digits alone: "Downloading your cloud backup… 37 %" gives 37.
        // Both ends are anchored, so no other words may stand around it.
        static const QRegularExpression share(QStringLiteral("^Downloading your cloud backup… (\\d+) %$"));
        QRegularExpressionMatch shown;
        // The match is stored inside the condition, so the one that ends the wait is the one the
        // percent is read from.
        QTRY_VERIFY2(look->isVisibleTo(shell->page()) && (shown = share.match(look->text())).hasMatch(),
                     qPrintable(look->text()));
        const int percent = shown.captured(1).toInt();
        QVERIFY2(percent > 0 && percent < 100, qPrintable(look->text()));
        QVERIFY(signIn()->isBusy());
        QCOMPARE(shell->routeName(), AppRoutes::login);
        QVERIFY(shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog")) == nullptr);

        // Whether the words still showed when the question came or the failure was said.
        std::optional<bool> shownAtTheEnd;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* question = shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog"));
            // What ends the look depends on the row: the question being visible where no failure
            // is expected, otherwise the failure toast.
            const bool ended = failureToast.isEmpty() ? question != nullptr && question->isVisible()
                                                      : ShellFixture::toastMessages().contains(failureToast);
            // Only the first sighting of the end is recorded. Later turns of the loop must not
            // overwrite it, since the words could go a moment too late and still look right.
            if (ended && !shownAtTheEnd) {
                shownAtTheEnd = look && !look->isHidden();
                if (question != nullptr) {
                    // The sign-in waits for an answer to the question, so without this click the
                    // dashboard would not open and the wait below would run out.
                    QTest::mouseClick(question->findChild<QPushButton*>("restoreNotNow"), Qt::LeftButton);
                }
            }
        });
        watch.start();
        hold->open();
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
        watch.stop();
        // An empty optional would mean the end was never seen, and true that the words were still
        // up. Only a recorded false passes.
        QCOMPARE(shownAtTheEnd, std::optional<bool>(false));
        if (!failureToast.isEmpty()) {
            QVERIFY(shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog")) == nullptr);
        }
        QTRY_COMPARE(shell->routeName(), AppRoutes::dashboard);
    }

    // Staff land on the till when they may do something there; without any till right they are told
    // so on the form and signed out, rather than left at a till that refuses everything.
    void localSignInOfStaffByRights_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("actions");
        // A right in either sales or the cash register is enough for the till; rights on products,
        // however many, are not.
        QTest::addColumn<bool>("atTheTill");
        QTest::newRow("may sell") << "sales" << QStringList{"view", "add"} << true;
        QTest::newRow("may open the drawer") << "cash_register" << QStringList{"add"} << true;
        QTest::newRow("products only") << "products" << QStringList{"view", "add", "edit"} << false;
    }

    // Owner and staff are written straight into the local database. The owner comes first, because
    // the shop is bound to its id and the staff account and its grants refer to it.
    void localSignInOfStaffByRights() {
        QFETCH(QString, module);
        QFETCH(QStringList, actions);
        QFETCH(bool, atTheTill);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret12"), QStringLiteral("owner"));
        ShellFixture::bindShop(owner);
        const qint64 staff = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret12"),
                                                   QStringLiteral("staff"), owner);
        ShellFixture::grantActions(owner, staff, module, actions);
        // With a PIN set the till opens behind the lock, so the row that passes is checked by the
        // lock's target route and not by the current route.
        ShellFixture::setPin(QStringLiteral("2468"));
        openForm();
        type(QStringLiteral("staff@shop.test"), QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);
        if (atTheTill) {
            QTRY_VERIFY(qobject_cast<PinLockScreen*>(shell->page()));
            QCOMPARE(qobject_cast<PinLockScreen*>(shell->page())->targetRoute(), AppRoutes::pos);
            QVERIFY(shell->root().findChild<QDialog*>(QStringLiteral("restoreDialog")) == nullptr);
            return;
        }
        const QString refusal = QStringLiteral(
            "This account has no rights at the till on this computer yet. The rights the shop owner gave it come "
            "with the owner's restore on this computer: ask the owner to sign in here and restore, or to grant "
            "sales or cash register rights here.");
        // The list is searched for an entry equal to the whole sentence, so a toast with only part
        // of it, or with words added, does not count.
        QTRY_VERIFY2(ShellFixture::toastMessages().contains(refusal),
                     qPrintable(ShellFixture::toastMessages().join('|')));
        QCOMPARE(shell->routeName(), AppRoutes::login);
        QVERIFY(!qobject_cast<PinLockScreen*>(shell->page()));
        QVERIFY(!shell->providers().user().currentUser());
    }

    // A refused or failed sign-in: an error toast, and the form as it was typed. The program's own
    // texts, and the server's refusal of a wrong password, are shown in the language chosen; the
    // network's detail stays as the request gave it.
    void failedSignInKeepsTheForm_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("urdu");
        // Only the start is compared, because the network error goes on with a detail that differs
        // between systems.
        QTest::addColumn<QString>("toastStart"); // in English
        QTest::newRow("wrong password") << "refused" << false << "Invalid email or password.";
        QTest::newRow("wrong password, Urdu") << "refused" << true << "Invalid email or password.";
        QTest::newRow("no token") << "no token" << false << "Invalid server token";
        QTest::newRow("no token, Urdu") << "no token" << true << "Invalid server token";
        QTest::newRow("server down") << "down" << false << "Network error: ";
        QTest::newRow("server down, Urdu") << "down" << true << "Network error: ";
    }

    // The account exists with another password, so "wrong-one" is refused by the server itself.
    // The other two answers come from a dead address and from a set fault.
    void failedSignInKeepsTheForm() {
        QFETCH(QString, answer);
        QFETCH(bool, urdu);
        QFETCH(QString, toastStart);
        const QString email = newOwner(QStringLiteral("secret12"));
        if (answer == QLatin1String("down")) {
            AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:1"));
        } else if (answer == QLatin1String("no token")) {
            // The reply has status 200 and says success but brings no token, so neither of those
            // alone may sign the user in.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                DevFault{.status = 200, .body = R"({"success": true, "token": ""})"});
        }
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        openForm();
        type(email, QStringLiteral("wrong-one"));
        auto* remember = shell->page()->findChild<QCheckBox*>(QStringLiteral("rememberMe"));
        // Clicks near the left edge, where the box is. The default aim is the middle of the
        // widget, which can lie beyond the label when the check box is stretched, and a click
        // there does nothing.
        QTest::mouseClick(remember, Qt::LeftButton, {}, QPoint(8, remember->height() / 2));
        QVERIFY(remember->isChecked());
        QTest::mouseClick(signIn(), Qt::LeftButton);

        QTRY_VERIFY(!ShellFixture::toastMessages().isEmpty());
        const QString toast = ShellFixture::toastMessages().constLast();
        // The configuration is shared by the cases, and a failed check returns at once, so the
        // address is put back before the comparisons.
        AppConfig::instance().setServerUrl(server.origin());
        // For "server down, Urdu" the first argument is false, so the English "Network error: " is
        // expected; for "wrong password, Urdu" it is true and the translated sentence is.
        const QString expected = inLanguage(urdu && answer != QLatin1String("down"), toastStart);
        QVERIFY2(toast.startsWith(expected), qPrintable(toast));
        QCOMPARE(shell->routeName(), AppRoutes::login);
        QCOMPARE(field("identifierField")->text(), email);
        QCOMPARE(field("passwordField")->text(), QStringLiteral("wrong-one"));
        QVERIFY(shell->page()->findChild<QCheckBox*>(QStringLiteral("rememberMe"))->isChecked());
        // The button has to be usable again, so that the user can correct the password and retry.
        QVERIFY(signIn()->isEnabled());
        QVERIFY(!shell->providers().user().currentUser());
    }

    // The first sign-in of an account pulled onto this computer (no password here yet) while the
    // server does not answer says why, in the language chosen; the cause follows on a line of its own
    // as the request gave it.
    void firstSignInOfAPulledAccountSaysWhy_data() { addLanguageRows(); }

    // The account is in the local database without a password, so only the server could confirm
    // the one typed, and the address set here does not answer.
    void firstSignInOfAPulledAccountSaysWhy() {
        QFETCH(bool, urdu);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret12"),
                                                   QStringLiteral("owner"));
        ShellFixture::bindShop(owner);
        ShellFixture::addUser(QStringLiteral("pulled@shop.test"), QString(), QStringLiteral("staff"), owner);
        AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:1"));
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        openForm();
        type(QStringLiteral("pulled@shop.test"), QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);
        QTRY_VERIFY(!ShellFixture::toastMessages().isEmpty());
        const QString toast = ShellFixture::toastMessages().constLast();
        AppConfig::instance().setServerUrl(server.origin());

        const QString sentence =
            inLanguage(urdu, QString::fromUtf8(UserProvider::firstSignInNeedsServerMessage));
        const QStringList lines = toast.split(QLatin1Char('\n'));
        // Exactly one line break is allowed: the sentence in the chosen language, then the cause,
        // which starts with "Network error: " even in the Urdu row.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), sentence);
        QVERIFY2(lines.last().startsWith(QStringLiteral("Network error: ")), qPrintable(toast));
        QCOMPARE(shell->routeName(), AppRoutes::login);
        QVERIFY(!shell->providers().user().currentUser());
    }

    void emptyFieldsAskForBothAndSendNothing_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::newRow("no identifier") << ""
                                       << "secret12";
        QTest::newRow("no password") << "owner@shop.test"
                                     << "";
    }

    // Nothing is waited for: the refusal must be there when the click returns. The whole toast
    // list is compared, so a second message would fail the case as well.
    void emptyFieldsAskForBothAndSendNothing() {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        openForm();
        type(identifier, password);
        QTest::mouseClick(signIn(), Qt::LeftButton);
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Please fill all fields")});
        QVERIFY(loginRequests().isEmpty());
    }

    void signInCannotBeStartedTwice() {
        const QString email = newOwner(QStringLiteral("secret12"));
        // The refusal is delayed by 400 ms, which keeps the first sign-in open long enough for the
        // second click to fall within it.
        server.faults().set(
            QStringLiteral("POST"), QStringLiteral("/auth/login"),
            DevFault{.status = 401, .body = {}, .contentType = "application/json", .delayMs = 400});
        openForm();
        type(email, QStringLiteral("secret12"));
        QTest::mouseClick(signIn(), Qt::LeftButton);
        // Checked straight after the click, with no wait, since a button disabled only later would
        // leave a gap for another click.
        QVERIFY(!signIn()->isEnabled());
        QTest::mouseClick(signIn(), Qt::LeftButton);
        QTRY_VERIFY(signIn()->isEnabled());
        // Counted once the button is enabled again, when the first request has been answered; a
        // second one would have raised this to 2.
        QCOMPARE(loginRequests().size(), 1);
    }

    void rememberedEmailFillsTheForm_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember me on") << true;
        QTest::newRow("after a sign-out") << false;
    }

    // Both rows save the same email and differ only in the flag, so a saved email by itself must
    // not fill the field. The preferences are written before the form opens, as it takes them up
    // on opening.
    void rememberedEmailFillsTheForm() {
        QFETCH(bool, remember);
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::savedEmailKey), "owner@shop.test");
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::rememberMeKey), remember);
        openForm();
        QCOMPARE(field("identifierField")->text(), remember ? QStringLiteral("owner@shop.test") : QString());
        QCOMPARE(shell->page()->findChild<QCheckBox*>(QStringLiteral("rememberMe"))->isChecked(), remember);
    }

    // Without {"forceForm": true}, a PIN leads straight to the lock of a session that was never
    // signed out; a sign-out leaves nobody to resume, and the form stays.
    void pinOnlyResume_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("forceForm");
        QTest::addColumn<bool>("locked");
        QTest::newRow("session left locked") << "left locked" << false << true;
        QTest::newRow("session left locked, form forced") << "left locked" << true << false;
        QTest::newRow("after Logout") << "logged out" << false << false;
        QTest::newRow("sign-out of an earlier build") << "earlier build" << false << false;
    }

    // A PIN is set in every row, so what decides is the kind of session left behind and whether
    // the form is forced.
    void pinOnlyResume() {
        QFETCH(QString, session);
        QFETCH(bool, forceForm);
        QFETCH(bool, locked);
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"),
                                                   QStringLiteral("secret12"), QStringLiteral("owner"));
        ShellFixture::setPin(QStringLiteral("1111"));
        Preferences& preferences = Preferences::instance();
        if (session == QLatin1String("earlier build")) {
            // Only the PIN's user is stored here, with no current user, and that must not count as
            // a session to resume.
            preferences.setValue(QString::fromLatin1(UserProvider::pinUserKey), owner);
        } else {
            preferences.setValue(QString::fromLatin1(UserProvider::currentUserKey), owner);
        }
        if (session == QLatin1String("logged out")) {
            UserProvider& users = shell->providers().user();
            // The session is resumed first so that there is a signed-in user for logout to sign
            // out. Both tasks are run to their end before the login page opens.
            QVERIFY(runTask(users.restoreLocalSessionForPin()));
            runTask(users.logout());
        }
        // The pointer is guarded because the lock screen may replace and delete the login page.
        // The page must still be there right after opening, as the decision to redirect comes
        // later.
        const QPointer<LoginScreen> login = qobject_cast<LoginScreen*>(shell->open(
            AppRoutes::login, forceForm ? QVariantMap{{QStringLiteral("forceForm"), true}} : QVariantMap()));
        QVERIFY(login);
        if (locked) {
            QTRY_VERIFY(qobject_cast<PinLockScreen*>(shell->page()));
        } else {
            // Waits for the decision, or for the screen to step aside (which fails below).
            QTRY_VERIFY(!login || login->redirectDecided());
            // The page has to be the very same login screen, not merely another one opened on that
            // route.
            QCOMPARE(shell->page(), login.data());
            QVERIFY(!shell->providers().user().currentUser());
        }
    }
};

// Supplies a main function with the application object that widgets need, and runs the private
// slots as test cases. The generated moc code is included below because the Q_OBJECT class is
// defined in a source file rather than a header.
QTEST_MAIN(LoginScreenTest)
#include "login_screen_test.moc"
