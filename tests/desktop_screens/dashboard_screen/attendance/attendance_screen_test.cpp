/*
 * Drives the attendance page inside a whole application shell, with a gateway that records each
 * request and can hold back its answer, so the tests check both what is asked of the server and
 * what the labels, table and buttons show. Before each test init() prepares a clean database, a
 * token, a shell and a gateway, and fixes the provider's clock; openAs() then signs a user in and
 * pushes the page over the till. Special answers are set on the gateway before the page opens,
 * because opening it sends the first reads. Tests about timing switch holding on, act, and release
 * the answers themselves. cleanup() lets go of whatever is still held before the shell is
 * destroyed.
 */
#include "core/shell/app_routes.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_history_model.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_register_model.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_screen.h"
#include "models/settings.h"
#include "providers/app_providers.h"
#include "providers/attendance_provider.h"
#include "providers/settings_provider.h"
#include "services/local_settings_service.h"
#include "support/held_attendance_gateway.h"
#include "support/language_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {
// The provider's "now" in these tests. The seven days ending on 2 January 2026 begin on 27
// December 2025, so the week on screen crosses both a month and a year.
const QDateTime newYearWeek(QDate(2026, 1, 2), QTime(9, 30));

// The member's days stay empty: a caller inserts the statuses it needs, keyed by a date such as
// "2026-01-02". An empty designation is allowed and is shown as a dash.
RegisterMember staffLine(qint64 id, const QString& name, const QString& designation, double mtd) {
    RegisterMember member;
    member.employeeId = id;
    member.name = name;
    member.designation = designation;
    member.mtd = mtd;
    return member;
}
} // namespace

class AttendanceScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared after env, so it is destroyed before it; cleanup() also resets it after each test,
    // while the environment still stands.
    std::unique_ptr<ShellFixture> shell;
    // Borrowed: init() hands the ownership over through setGateway(), so this pointer is for use
    // only between init() and the shell.reset() in cleanup().
    HeldAttendanceGateway* gateway = nullptr;
    // The owner's user id, stored by init(); staff users are added with it as their last argument.
    qint64 owner = 0;

    // Null when the page on top is of another type or there is none, which is how the test without
    // a signed-in user sees that the route did not open.
    AttendanceScreen* screen() const { return qobject_cast<AttendanceScreen*>(shell->page()); }
    AttendanceProvider& attendance() const { return shell->providers().attendance(); }
    // Looks a widget up by object name and type together, so a renamed widget or one of another
    // class gives null. It needs the attendance page to be on top.
    template <typename T> T* part(const char* name) const {
        return screen()->findChild<T*>(QLatin1String(name));
    }
    QString text(const char* name) const { return part<QLabel>(name)->text(); }

    qint64 addStaff(const char* email) {
        return ShellFixture::addUser(QString::fromLatin1(email), QStringLiteral("secret1"),
                                     QStringLiteral("staff"), owner);
    }

    // Returns as soon as the page's first request is recorded, not when its answer is on screen;
    // callers therefore wait with QTRY_ for whatever depends on an answer. A test in which no
    // request may be sent can't use this helper, since the last line would time out.
    void openAs(qint64 userId) {
        QVERIFY(shell->signInAs(userId));
        // Over the till, which every user may open.
        shell->open(AppRoutes::pos);
        // The till's own start-up message (no server answers its SIM pull here) is not this screen's.
        AppNotifier::reset();
        // Pushed over the till rather than opened in its place, so the page has something beneath
        // it when its back button is pressed.
        QVERIFY(shell->navigator().pushNamed(AppRoutes::attendance) != nullptr);
        QVERIFY(screen() != nullptr);
        QTRY_VERIFY(!gateway->calls.isEmpty());
    }

private slots:
    // The order matters: the database is reset before a user is written to it, the token is stored
    // before a page could look for it, and the gateway and clock are replaced before a page can
    // send a request or work out its week.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::setToken(QStringLiteral("attendance-token")));
        shell = std::make_unique<ShellFixture>();
        auto held = std::make_unique<HeldAttendanceGateway>();
        // Taken before the move below, after which held is empty.
        gateway = held.get();
        // Answers come without being released by hand; a test that needs to act while a request is
        // under way turns holding on itself.
        gateway->holding = false;
        attendance().setGateway(std::move(held));
        attendance().setClock([] { return newYearWeek; });
        owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                      QStringLiteral("owner"));
    }

    // Held answers are released and their events processed first, so that whatever waits for them
    // can finish while the providers and the page still exist. The language is shared by the whole
    // process and would otherwise carry over from an Urdu row to the next test.
    void cleanup() {
        gateway->releaseAll();
        QCoreApplication::processEvents();
        shell.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    // Requests are listed in the order they are sent: a register view needs one read, while the
    // own-day view reads today's record and then the list. The empty role stands for no sign-in at
    // all.
    void theRoleDecidesTheView_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("registerView");
        QTest::addColumn<QStringList>("requests");

        QTest::newRow("owner") << "owner" << true << QStringList{"register"};
        QTest::newRow("admin") << "admin" << true << QStringList{"register"};
        QTest::newRow("staff") << "staff" << false << QStringList{"today", "list"};
        QTest::newRow("nobody signed in") << "" << false << QStringList{};
    }

    void theRoleDecidesTheView() {
        QFETCH(QString, role);
        QFETCH(bool, registerView);
        QFETCH(QStringList, requests);
        if (role.isEmpty()) {
            // A token left behind by the last user opens nothing: the route wants a signed-in user.
            shell->open(AppRoutes::attendance);
            QVERIFY(screen() == nullptr);
            // Nothing can be waited for when nothing should happen, so the test gives a stray
            // request 50 ms to turn up before it compares with the empty list.
            QTest::qWait(50);
            QCOMPARE(gateway->kinds(), requests);
            return;
        }
        // init() has already stored the owner, so that row uses the existing user; the other roles
        // get one of their own.
        const qint64 id = role == QLatin1String("owner")
                              ? owner
                              : ShellFixture::addUser(role + QStringLiteral("@shop.test"),
                                                      QStringLiteral("secret1"), role, owner);
        openAs(id);
        // openAs() returns at the first request, and a staff user's second one may come later, so
        // the full list is waited for.
        QTRY_COMPARE(gateway->kinds(), requests);
        QCOMPARE(screen()->showsRegister(), registerView);
        if (registerView) {
            // Both ends are included: 2 January less six days is 27 December.
            QCOMPARE(gateway->calls.first().from, QStringLiteral("2025-12-27"));
            QCOMPARE(gateway->calls.first().to, QStringLiteral("2026-01-02"));
        }
    }

    void theRegisterAcrossTheYearEnd() {
        // The statuses hang on the ends of the range asked for, so the same answer fits whichever
        // week the page requests.
        gateway->registerAnswer = [](const HeldAttendanceCall& call) {
            RegisterMember asad = staffLine(1, QStringLiteral("Asad Ali"), QString(), 5.0);
            asad.days.insert(call.to, QStringLiteral("Present"));
            asad.days.insert(call.from, QStringLiteral("Holiday"));
            return QList<RegisterMember>{
                asad, staffLine(2, QStringLiteral("Sana Khan"), QStringLiteral("Cashier"), 4.5)};
        };
        openAs(owner);
        // The year stands only once, after the last day, even when the first day lies in the year
        // before.
        QCOMPARE(text("rangeLabel"), QStringLiteral("27 Dec – 02 Jan 2026"));
        QCOMPARE(text("monthLabel"), QStringLiteral("Present days this month (Jan 2026)"));
        QCOMPARE(text("registerLine"), QStringLiteral("Last 7 days for your store — tap any cell to mark."));
        auto* table = part<QTableView>("staffRegister");
        QTRY_COMPARE(table->model()->rowCount(), 2);
        // Column 0 is the member, columns 1 to 7 are the days from oldest to newest, and column 8
        // is the month's total. Column 1 is thus Saturday 27 December and column 7 is today, 2
        // January.
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("SAT\n27"));
        QVERIFY(table->model()->headerData(7, Qt::Horizontal, AttendanceRegisterModel::IsTodayRole).toBool());
        QCOMPARE(table->model()->index(0, 0).data(AttendanceRegisterModel::DesignationRole).toString(),
                 QStringLiteral("—"));
        // A whole total drops its decimals, 5.0 to "5", while 4.5 keeps its half.
        QCOMPARE(table->model()->index(0, 8).data().toString(), QStringLiteral("5"));
        QCOMPARE(table->model()->index(1, 8).data().toString(), QStringLiteral("4.5"));
        QCOMPARE(table->model()->index(0, 7).data(AttendanceRegisterModel::StatusRole).toString(),
                 QStringLiteral("Present"));

        // Next is offered only after a step back.
        QVERIFY(!part<QPushButton>("nextWeek")->isEnabled());
        QTest::mouseClick(part<QPushButton>("previousWeek"), Qt::LeftButton);
        // Both ends move by seven days, 27 December to 20 December and 2 January to 26 December.
        // The label changes within the click, whereas the request for the new week is waited for
        // below.
        QCOMPARE(text("rangeLabel"), QStringLiteral("20 Dec – 26 Dec 2025"));
        QVERIFY(part<QPushButton>("nextWeek")->isEnabled());
        QTRY_COMPARE(gateway->calls.last().to, QStringLiteral("2025-12-26"));
        QTest::mouseClick(part<QPushButton>("nextWeek"), Qt::LeftButton);
        QCOMPARE(text("rangeLabel"), QStringLiteral("27 Dec – 02 Jan 2026"));
    }

    // The cell starts at "Half", so one tap moves it on to no status: the request carries nullopt
    // and the cell's status role turns invalid.
    void aTapCyclesTheDay() {
        gateway->registerAnswer = [](const HeldAttendanceCall& call) {
            RegisterMember asad = staffLine(1, QStringLiteral("Asad Ali"), QStringLiteral("Cashier"), 1);
            asad.days.insert(call.to, QStringLiteral("Half"));
            return QList<RegisterMember>{asad};
        };
        openAs(owner);
        auto* table = part<QTableView>("staffRegister");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        // Turned on only after the register is in the table, so that the read gets through but the
        // mark stays unanswered. What the cell shows next can then only come from the page itself.
        gateway->holding = true;
        // visualRect() gives viewport coordinates, so the click has to go to the viewport and not
        // to the table around it.
        const QRect today = table->visualRect(table->model()->index(0, 7));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, today.center());
        QTRY_COMPARE(gateway->kinds().last(), QStringLiteral("mark"));
        QCOMPARE(gateway->calls.last().status, std::nullopt);
        QCOMPARE(gateway->calls.last().workDate, QStringLiteral("2026-01-02"));
        // Shown at once, before the server answers.
        QVERIFY(!table->model()->index(0, 7).data(AttendanceRegisterModel::StatusRole).isValid());
        gateway->releaseAll();
    }

    // Two steps back send two reads, and the answers are released in reverse order. The older
    // request's answer comes last and must not replace the week the user has reached.
    void anOlderWeekAnsweredLastLeavesTheNewerOnScreen() {
        gateway->registerAnswer = [](const HeldAttendanceCall& call) {
            RegisterMember member = staffLine(1, QStringLiteral("Week ending ") + call.to, QString(), 0);
            return QList<RegisterMember>{member};
        };
        openAs(owner);
        QTRY_COMPARE(part<QTableView>("staffRegister")->model()->rowCount(), 1);
        gateway->holding = true;
        // The index the next call will get. The first step's request, for the week ending 26
        // December, sits at before; the second's, ending 19 December, at before + 1.
        const int before = static_cast<int>(gateway->calls.size());
        screen()->shiftWeek(-1);
        screen()->shiftWeek(-1);
        // Both requests have to be on their way before one is answered, or there would be no older
        // answer to arrive late.
        QTRY_VERIFY(gateway->isWaiting(before + 1));
        gateway->release(before + 1);
        QTRY_COMPARE(part<QTableView>("staffRegister")->model()->index(0, 0).data().toString(),
                     QStringLiteral("Week ending 2025-12-19"));
        gateway->release(before);
        QTRY_VERIFY(!attendance().loading());
        QCOMPARE(text("rangeLabel"), QStringLiteral("13 Dec – 19 Dec 2025"));
        QCOMPARE(part<QTableView>("staffRegister")->model()->index(0, 0).data().toString(),
                 QStringLiteral("Week ending 2025-12-19"));
    }

    // A name of spaces only counts as no name, so the line falls back to "your store". The
    // settings are saved and loaded before the page opens, so that it already finds the blank name
    // there.
    void anEmptyRegisterAndABlankStoreName() {
        Settings settings;
        settings.companyName = QStringLiteral("   ");
        LocalSettingsService::instance().saveBusiness(settings);
        runTask(shell->providers().settings().loadSettings());
        openAs(owner);
        QTRY_VERIFY(!attendance().loading());
        QVERIFY(part<QLabel>("noStaff")->isVisible());
        QVERIFY(text("registerLine").contains(QStringLiteral("your store")));
    }

    // These rows also serve the test without a token below, so a change here changes both.
    void aReadTheServerFailedSaysSo_data() {
        QTest::addColumn<bool>("asOwner"); // the register's reader; else a staff user's own records
        QTest::addColumn<bool>("urdu");
        QTest::newRow("the staff register") << true << false;
        QTest::newRow("one's own records") << false << false;
        QTest::newRow("the staff register, Urdu") << true << true;
        QTest::newRow("one's own records, Urdu") << false << true;
    }

    // Neither an empty register nor an empty history: the screen says what could not be read, and why,
    // in the language chosen. Nor is a day whose record could not be read one without a check-in:
    // neither button can be pressed.
    void aReadTheServerFailedSaysSo() {
        QFETCH(bool, asOwner);
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // Builds a new exception for each read that fails. Its text isn't what the user sees: the
        // notice expected below has its own sentence for a timeout.
        const auto noAnswer = [] { return TimeoutError(QStringLiteral("The server did not answer within 12 seconds.")); };
        // The return type is written out because a lambda that only throws would be deduced as
        // returning void, which does not fit an answer of this type.
        gateway->registerAnswer = [noAnswer](const HeldAttendanceCall&) -> QList<RegisterMember> {
            throw noAnswer();
        };
        gateway->todayAnswer = [noAnswer](const HeldAttendanceCall&) -> std::optional<Attendance> {
            throw noAnswer();
        };
        gateway->listAnswer = [noAnswer](const HeldAttendanceCall&) -> QList<Attendance> {
            throw noAnswer();
        };
        openAs(asOwner ? owner : addStaff("clerk@shop.test"));
        QTRY_VERIFY(!attendance().loading());
        const char* notice = asOwner ? "registerUnread" : "ownRecordsUnread";
        QTRY_VERIFY(part<QLabel>(notice)->isVisible());
        // Two lines, what could not be read and then why, and each is translated on its own.
        QCOMPARE(text(notice), inLanguage(urdu, asOwner ? QStringLiteral("The staff register could not be read.")
                                                        : QStringLiteral("Your attendance could not be read.")) +
                                   QLatin1Char('\n') +
                                   inLanguage(urdu, QStringLiteral("The server did not answer in time.")));
        QVERIFY(!part<QLabel>(asOwner ? "noStaff" : "noOwnRecords")->isVisible());
        if (!asOwner) {
            QVERIFY(!part<QPushButton>("checkInButton")->isEnabled());
            QVERIFY(!part<QPushButton>("checkOutButton")->isEnabled());
        }
    }

    void withoutASignInTheServerTookTheScreenSaysSo_data() { aReadTheServerFailedSaysSo_data(); }

    // Signed in while the account server was down, the session has no token: the screen says that
    // attendance needs a sign-in, in the language chosen, instead of an empty history or register,
    // and nothing can be pressed that would be refused. A sign-in again reads it.
    void withoutASignInTheServerTookTheScreenSaysSo() {
        QFETCH(bool, asOwner);
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // The steps of openAs() are repeated here because it waits for a first request, and
        // without a token none may be sent. The token init() stored is cleared before the page
        // opens; otherwise the page would simply read.
        QVERIFY(shell->signInAs(asOwner ? owner : addStaff("clerk@shop.test")));
        runTask(TokenStore::clear());
        shell->open(AppRoutes::pos);
        AppNotifier::reset();
        QVERIFY(shell->navigator().pushNamed(AppRoutes::attendance) != nullptr);
        QVERIFY(screen() != nullptr);
        const char* notice = asOwner ? "registerUnread" : "ownRecordsUnread";
        QTRY_VERIFY(part<QLabel>(notice)->isVisible());
        QCOMPARE(text(notice), inLanguage(urdu, QString::fromLatin1(AttendanceProvider::signInNeededText)));
        QVERIFY(!part<QLabel>(asOwner ? "noStaff" : "noOwnRecords")->isVisible());
        QVERIFY(gateway->calls.isEmpty());
        if (asOwner) {
            QVERIFY(!part<QPushButton>("markAllPresent")->isEnabled());
        } else {
            QVERIFY(!part<QPushButton>("checkInButton")->isEnabled());
            QVERIFY(!part<QPushButton>("checkOutButton")->isEnabled());
        }

        // Storing a token is all that happens here: nobody clicks or reopens the page, so the page
        // has to notice the change and start its reads by itself.
        runTask(TokenStore::setToken(QStringLiteral("attendance-token")));
        QTRY_VERIFY(!part<QLabel>(notice)->isVisible());
        const QStringList read = asOwner ? QStringList{"register"} : QStringList{"today", "list"};
        // An exact comparison, so a page that read twice after the sign-in would fail as well.
        QCOMPARE(gateway->kinds(), read);
        QTRY_VERIFY(part<QPushButton>(asOwner ? "markAllPresent" : "checkInButton")->isEnabled());
    }

    // Follows one day through its states: checked in, where only Check Out is on; the check-out
    // under way, where both are off; and checked out, where both stay off because nothing is left
    // to record.
    void selfViewButtons() {
        Attendance checkedIn;
        checkedIn.checkIn = QDateTime(newYearWeek.date(), QTime(9, 5));
        gateway->todayAnswer = [checkedIn](const HeldAttendanceCall&) {
            return std::optional<Attendance>(checkedIn);
        };
        openAs(addStaff("clerk@shop.test"));
        QTRY_COMPARE(text("checkInTime"), QStringLiteral("09:05"));
        QCOMPARE(text("checkOutTime"), QStringLiteral("—"));
        QCOMPARE(text("workedTime"), QStringLiteral("—"));
        QVERIFY(text("todayTitle").startsWith(QStringLiteral("Today — ")));
        QVERIFY(text("todayTitle").contains(QStringLiteral("2026-01-02")));
        QVERIFY(!part<QPushButton>("checkInButton")->isEnabled());
        QVERIFY(part<QPushButton>("checkOutButton")->isEnabled());

        // While the check-out runs, neither button can be pressed.
        gateway->holding = true;
        Attendance checkedOut = checkedIn;
        checkedOut.checkOut = QDateTime(newYearWeek.date(), QTime(17, 10));
        // Set before the click, so the read that follows the check-out finds the finished day.
        // From 09:05 to 17:10 is 8h 5m.
        gateway->todayAnswer = [checkedOut](const HeldAttendanceCall&) {
            return std::optional<Attendance>(checkedOut);
        };
        QTest::mouseClick(part<QPushButton>("checkOutButton"), Qt::LeftButton);
        // Checked straight after the click without waiting: the buttons have to go off within the
        // click itself, or a second press could send another check-out.
        QVERIFY(!part<QPushButton>("checkInButton")->isEnabled());
        QVERIFY(!part<QPushButton>("checkOutButton")->isEnabled());
        gateway->releaseAll();
        QTRY_COMPARE(text("workedTime"), QStringLiteral("8h 5m"));
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Done")});
        QVERIFY(!part<QPushButton>("checkInButton")->isEnabled());
        QVERIFY(!part<QPushButton>("checkOutButton")->isEnabled());
    }

    // Two kinds of press, two languages and three causes make twelve rows. The translated column
    // is false only for a refusal, whose text is expected unchanged in Urdu too.
    void aWriteThatFailedSaysWhy_data() {
        QTest::addColumn<bool>("markingAll"); // the owner's "Mark all present today"; else a check-in
        QTest::addColumn<QString>("why");     // "signed out", "server down" or "refused"
        QTest::addColumn<QString>("cause");   // the check-in's second line, in English
        QTest::addColumn<bool>("translated");
        QTest::addColumn<bool>("urdu");
        for (const bool markingAll : {false, true}) {
            for (const bool urdu : {false, true}) {
                const char* press = markingAll ? "mark all, " : "";
                const char* language = urdu ? ", Urdu" : "";
                QTest::addRow("%ssigned out%s", press, language)
                    << markingAll << "signed out" << QString::fromLatin1(AttendanceProvider::signInNeededText)
                    << true << urdu;
                QTest::addRow("%sserver down%s", press, language)
                    << markingAll << "server down" << "The server could not be reached." << true << urdu;
                // The server's own words, as it gave them.
                QTest::addRow("%srefused%s", press, language)
                    << markingAll << "refused" << "You have already checked in today." << false << urdu;
            }
        }
    }

    // The write did not reach the server: the toast says why, in the language chosen; a check-in's
    // says first that it was not recorded.
    void aWriteThatFailedSaysWhy() {
        QFETCH(bool, markingAll);
        QFETCH(QString, why);
        QFETCH(QString, cause);
        QFETCH(bool, translated);
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        openAs(markingAll ? owner : addStaff("clerk@shop.test"));
        const char* button = markingAll ? "markAllPresent" : "checkInButton";
        // The button comes on only after the page's own read, so the failure is prepared after
        // that. With the token cleared any earlier, the page would open with its buttons off and
        // there would be nothing to press.
        QTRY_VERIFY(part<QPushButton>(button)->isEnabled());
        if (why == QLatin1String("signed out")) {
            runTask(TokenStore::clear());
        } else if (why == QLatin1String("server down")) {
            // What the attendance client answers when the request gets no answer.
            gateway->writeAnswer = [](const HeldAttendanceCall&) {
                // The answer carries both a technical message and a failure sentence, and the
                // toast is expected to show the failure. The refusal below has no failure entry,
                // so there the message itself is shown.
                return QVariantMap{{QStringLiteral("success"), false},
                                   {QStringLiteral("message"),
                                    QStringLiteral("Network error: Cannot reach the server: Connection refused")},
                                   {QStringLiteral("failure"), QStringLiteral("The server could not be reached.")}};
            };
        } else {
            gateway->writeAnswer = [cause](const HeldAttendanceCall&) {
                return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), cause}};
            };
        }
        QTest::mouseClick(part<QPushButton>(button), Qt::LeftButton);
        const QString said = translated ? inLanguage(urdu, cause) : cause;
        // Marking everyone gives the cause alone; a check-in gives two lines, of which the first
        // is translated even when the server's words are not.
        QTRY_COMPARE(ShellFixture::toastMessages(),
                     QStringList{markingAll ? said
                                            : inLanguage(urdu, QStringLiteral("The check-in was not recorded.")) +
                                                  QLatin1Char('\n') + said});
    }

    void theNextUserNeverSeesTheFormersTimes() {
        // The server answers each account its own day: A checked in, B did not.
        Attendance checkedIn;
        checkedIn.checkIn = QDateTime(newYearWeek.date(), QTime(8, 45));
        // The token tells the accounts apart: init() stored this one for A, and B gets another
        // below.
        const auto isA = [](const HeldAttendanceCall& call) {
            return call.token == QLatin1String("attendance-token");
        };
        gateway->todayAnswer = [checkedIn, isA](const HeldAttendanceCall& call) {
            return isA(call) ? std::optional<Attendance>(checkedIn) : std::nullopt;
        };
        gateway->listAnswer = [checkedIn, isA](const HeldAttendanceCall& call) {
            return isA(call) ? QList<Attendance>{checkedIn} : QList<Attendance>();
        };
        const qint64 staffA = addStaff("a@shop.test");
        const qint64 staffB = addStaff("b@shop.test");
        openAs(staffA);
        QTRY_COMPARE(text("checkInTime"), QStringLiteral("08:45"));

        // A leaves with a reload still on its way; B signs in on the same computer.
        gateway->holding = true;
        QTest::mouseClick(part<QPushButton>("backButton"), Qt::LeftButton);
        // The coroutine starts at the call, so this read is sent while A is still signed in, and
        // holding keeps its answer back. The task is kept so that the test can wait for its end
        // after B has taken over.
        QCoro::Task<void> staleReload = attendance().loadMine();
        QVERIFY(shell->signInAs(staffB));
        runTask(TokenStore::setToken(QStringLiteral("token-of-b")));
        // A's day must be gone as soon as the user changes, before B's page opens and while A's
        // answer is still held.
        QVERIFY(!attendance().today().has_value());
        QVERIFY(attendance().mine().isEmpty());
        // Counted after A's late reload was sent, so the one new call comes from B's page, as its
        // token confirms.
        const qsizetype before = gateway->calls.size();
        QVERIFY(shell->navigator().pushNamed(AppRoutes::attendance) != nullptr);
        QTRY_COMPARE(gateway->calls.size(), before + 1);
        QCOMPARE(gateway->calls.last().token, QStringLiteral("token-of-b"));
        QCOMPARE(text("checkInTime"), QStringLiteral("—"));
        gateway->releaseAll();
        // Runs A's reload to its end, so the checks after it see the state once the late answer
        // has arrived: B still has no time, no records and a Check In that can be pressed.
        runTask(std::move(staleReload));
        QTRY_VERIFY(!attendance().loading());
        QCOMPARE(text("checkInTime"), QStringLiteral("—"));
        QVERIFY(part<QPushButton>("checkInButton")->isEnabled());
        QVERIFY(attendance().mine().isEmpty());
    }

    void valueForms_data() {
        QTest::addColumn<int>("workedMinutes"); // -1: no check-out
        QTest::addColumn<QString>("worked");

        QTest::newRow("a day") << 8 * 60 + 5 << "8h 5m";
        QTest::newRow("under an hour") << 45 << "0h 45m";
        QTest::newRow("no check-out") << -1 << "—";
    }

    void valueForms() {
        QFETCH(int, workedMinutes);
        QFETCH(QString, worked);
        Attendance record;
        record.checkIn = QDateTime(QDate(2025, 3, 14), QTime(9, 5));
        if (workedMinutes >= 0) {
            // The 59 extra seconds show that minutes are cut off, not rounded: 485 minutes become
            // 29159 seconds and still read "8h 5m". A negative count skips this line and leaves
            // the record without a check-out.
            record.checkOut = record.checkIn->addSecs(workedMinutes * 60 + 59);
        }
        QCOMPARE(AttendanceHistoryModel::workedText(record), worked);
        QCOMPARE(AttendanceHistoryModel::timeText(record.checkIn), QStringLiteral("09:05"));
        // No record at all reads the same as a record without a check-out.
        QCOMPARE(AttendanceHistoryModel::workedText(std::nullopt), QStringLiteral("—"));
        QCOMPARE(AttendanceRegisterModel::mtdText(5.0), QStringLiteral("5"));
        QCOMPARE(AttendanceRegisterModel::mtdText(2.5), QStringLiteral("2.5"));
        QCOMPARE(AttendanceRegisterModel::mtdText(0.0), QStringLiteral("0"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it, or
// the program would not link.
QTEST_MAIN(AttendanceScreenTest)
#include "attendance_screen_test.moc"
