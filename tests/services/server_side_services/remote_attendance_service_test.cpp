/*
 * Drives the attendance client against a local test server, partly with the server's own answers
 * and partly with faults that replace them. Reads (the register, the own records and today's
 * record) must raise when they fail, while writes return a map with "success", "message" and
 * sometimes "failure". One account and one employee are made at the start and shared by the tests,
 * so marks and check-ins stay on the server from one test to the next. Forced sign-outs are
 * recorded in a list that is emptied, along with the faults, before each test.
 */
#include "core/network/api_client.h"
#include "core/security/session_manager.h"
#include "core/shell/app_config.h"
#include "models/employee.h"
#include "services/server_side_services/remote_attendance_service.h"
#include "services/server_side_services/remote_employee_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Filled by the handler below and compared as a whole list, so a missing sign-out and a repeated
// one both show.
QStringList forcedSignOuts;

// Has the shape SessionManager expects of a forced logout handler. The co_return makes it a
// coroutine that finishes without waiting for anything.
QCoro::Task<void> recordForcedSignOut(QString message, bool /*accountRefused*/) {
    forcedSignOuts.append(message);
    co_return;
}
} // namespace

class RemoteAttendanceServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    QString token;
    // The server's id for the employee made in initTestCase; the marking tests depend on it.
    qint64 employeeId = 0;

    // Counts from the local date: day(-6) to day() is a span of seven days with both ends
    // included.
    static QString day(int offset = 0) {
        return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    }

    // The prepared answer stays in force for its method and route until init() clears the faults,
    // so later calls in the same test get it too.
    void answer(const QString& method, const QString& route, int status, const QByteArray& body) {
        server.faults().set(method, route, fault(status, body));
    }

private slots:
    // The order matters: the employee can only be created with the token that the new account
    // brings.
    void initTestCase() {
        SessionManager::instance().setForcedLogout(&recordForcedSignOut);
        token = server.createAccount(QStringLiteral("attendance@shop.pk"), QStringLiteral("secret123")).token;
        Employee asad;
        asad.firstName = QStringLiteral("Asad");
        asad.lastName = QStringLiteral("Ali");
        asad.empCode = QStringLiteral("E-1");
        asad.designation = QStringLiteral("Cashier");
        // toInteger() gives 0 when the reply holds no numeric id, and the tests that mark this
        // employee would then fail.
        employeeId = runTask(RemoteEmployeeService::createEmployee(asad.serverForm(), token))
                         .value(QStringLiteral("id"))
                         .toInteger();
    }

    void init() {
        server.faults().clear();
        server.clearRequests();
        // The limit is static, so the 200 ms set by a slow case would otherwise apply to the tests
        // after it.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        forcedSignOuts.clear();
    }

    // SessionManager is a single shared instance, so the handler is taken out again once the tests
    // are over.
    void cleanupTestCase() { SessionManager::instance().setForcedLogout({}); }

    // Marks a day, reads it back through the register, then clears the mark and reads again,
    // looking at the requests sent as well as the results.
    void markingAndTheRegister() {
        QVariantMap result =
            runTask(RemoteAttendanceService::mark(token, employeeId, QStringLiteral("Present"), day()));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
        // requests().last() is the mark only until the next call is made, so it is examined before
        // the register is read.
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(sent.value(QStringLiteral("employeeId")).toInteger(), employeeId);
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));

        QList<RegisterMember> members =
            runTask(RemoteAttendanceService::staffRegister(token, day(-6), day()));
        QCOMPARE(server.requests().last().header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().employeeId, employeeId);
        QCOMPARE(members.first().name, QStringLiteral("Asad Ali"));
        QCOMPARE(members.first().days.value(day()), QStringLiteral("Present"));
        // One day marked Present must bring at least 1.0; the check leaves room for more.
        QVERIFY(members.first().mtd >= 1.0);

        // No status means "clear the mark". It travels as an empty string, not as null or as a
        // missing key, which the next check pins down.
        runTask(RemoteAttendanceService::mark(token, employeeId, std::nullopt, day()));
        QCOMPARE(
            QJsonDocument::fromJson(server.requests().last().body).object().value(QStringLiteral("status")),
            QJsonValue(QString()));
        members = runTask(RemoteAttendanceService::staffRegister(token, day(-6), day()));
        // The cleared day must be gone from the map, not kept with an empty status.
        QVERIFY(!members.first().days.contains(day()));
    }

    void registerQueryCannotBeBentByItsDays() {
        // Sent as one value, the text is no day, so the server refuses it instead of reading a second "to".
        QCOMPARE(runTask(RemoteAttendanceService::staffRegister(token, day(-6), day())).size(), 1);
        // Pasted unescaped into the query, this first day would add a second "to" parameter. The
        // expected text stops after the 4, so any 4xx status passes.
        QVERIFY(failureOf(RemoteAttendanceService::staffRegister(token, day(-6) + QStringLiteral("&to=") + day(),
                                                                 QStringLiteral("2000-01-01")))
                    .startsWith(QStringLiteral("Failed to fetch the staff register (status 4")));
    }

    void registerShapes() {
        // A member with an id but no name is accepted, and the odd values beside it are read
        // leniently, unlike a bad employeeId, which raises.
        answer(QStringLiteral("GET"), QStringLiteral("/attendance/register"), 200,
               R"({"success":true,"members":[{"employeeId":4,"days":{"2024-01-02":null},"mtd":"3"}]})");
        const QList<RegisterMember> read =
            runTask(RemoteAttendanceService::staffRegister(token, day(-6), day()));
        QCOMPARE(read.size(), 1);
        // A null status keeps its day in the map and turns into the text "null".
        QCOMPARE(read.first().days.value(QStringLiteral("2024-01-02")), QStringLiteral("null"));
        // The number 3 sent as text is not converted, so mtd falls back to 0.
        QCOMPARE(read.first().mtd, 0.0);
    }

    // A read the server fails, refuses or answers with what cannot be read raises, as the other
    // clients do: it is never an empty register, history or day. A refused session goes to the
    // session manager first.
    void failedReadsRaise_data() {
        QTest::addColumn<QString>("read"); // "register", "me" or "today"
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<QString>("failure"); // how the raised text starts
        QTest::addColumn<bool>("signedOut");
        const QString staff = QStringLiteral("Failed to fetch the staff register");
        const QString mine = QStringLiteral("Failed to fetch your attendance");
        const QString today = QStringLiteral("Failed to fetch today's attendance");
        // The code in this body is what tells a session taken over elsewhere from a plain refusal;
        // the rows that use it are the ones that expect a sign-out.
        const QByteArray superseded = R"({"success":false,"code":"SESSION_SUPERSEDED"})";
        // A time-out has its own text and not the "Failed to fetch" opening that the other
        // register rows expect.
        QTest::newRow("register, time-out") << "register" << 0 << QByteArray() << true
                                            << QStringLiteral("The server did not answer") << false;
        // The status outranks the body: a 500 raises although the body claims success and holds a
        // readable member.
        QTest::newRow("register, 500 with success true")
            << "register" << 500
            << QByteArray(
                   R"({"success":true,"members":[{"employeeId":4,"name":"Sara","days":{"2024-01-02":"Leave"}}]})")
            << false << staff + QStringLiteral(" (status 500)") << false;
        // A 401 without the code raises but leaves the session alone.
        QTest::newRow("register, 401")
            << "register" << 401 << QByteArray() << false << staff + QStringLiteral(" (status 401)") << false;
        QTest::newRow("register, 401 taken over")
            << "register" << 401 << superseded << false << staff + QStringLiteral(" (status 401)") << true;
        // The page is not JSON either, but the status is reported first; the next row sends
        // unreadable text with a 200 to reach the JSON check.
        QTest::newRow("register, html") << "register" << 502 << QByteArray("<html>Bad gateway</html>")
                                        << false << staff + QStringLiteral(" (status 502)") << false;
        QTest::newRow("register, not JSON") << "register" << 200 << QByteArray("oops") << false
                                            << staff + QStringLiteral(": the answer is not JSON") << false;
        // Only a JSON true counts as success, so the text "true" is refused even with a good list
        // beside it.
        QTest::newRow("register, success as text")
            << "register" << 200 << QByteArray(R"({"success":"true","members":[{"employeeId":4}]})") << false
            << staff + QStringLiteral(": the server did not report success") << false;
        // A missing list is an error, so it cannot be mistaken for a register without staff.
        QTest::newRow("register, no list") << "register" << 200 << QByteArray(R"({"success":true})") << false
                                           << staff + QStringLiteral(": the answer holds no list") << false;
        // One bad member fails the whole read: the good one before it is not returned alone.
        QTest::newRow("register, member without employeeId")
            << "register" << 200
            << QByteArray(R"({"success":true,"members":[{"employeeId":4},{"name":"Ghost"}]})") << false
            << staff + QStringLiteral(": Register member without") << false;
        QTest::newRow("register, employeeId as text")
            << "register" << 200 << QByteArray(R"({"success":true,"members":[{"employeeId":"4"}]})") << false
            << staff + QStringLiteral(": Register member without") << false;
        // Zero is a number, yet no valid id, so it is refused just like a missing one.
        QTest::newRow("register, employeeId not a server id")
            << "register" << 200 << QByteArray(R"({"success":true,"members":[{"employeeId":0}]})") << false
            << staff + QStringLiteral(": Register member without") << false;
        QTest::newRow("own records, time-out")
            << "me" << 0 << QByteArray() << true << QStringLiteral("The server did not answer") << false;
        QTest::newRow("own records, 500")
            << "me" << 500 << QByteArray() << false << mine + QStringLiteral(" (status 500)") << false;
        // The code ends the session under a 403 as well as under a 401.
        QTest::newRow("own records, 403 taken over")
            << "me" << 403 << superseded << false << mine + QStringLiteral(" (status 403)") << true;
        QTest::newRow("own records, an element not an object")
            << "me" << 200 << QByteArray(R"({"success":true,"attendance":[3]})") << false
            << mine + QStringLiteral(": an element is not an object") << false;
        QTest::newRow("today, 401") << "today" << 401 << QByteArray() << false
                                    << today + QStringLiteral(" (status 401)") << false;
        QTest::newRow("today, not JSON") << "today" << 200 << QByteArray("<html></html>") << false
                                         << today + QStringLiteral(": the answer is not JSON") << false;
        // A field of the wrong type raises instead of being dropped. The expected text ends at the
        // colon, leaving the rest of the wording open.
        QTest::newRow("today, note as a number")
            << "today" << 200
            << QByteArray(
                   R"({"success":true,"attendance":{"id":1,"checkIn":"2024-01-02T04:00:00Z","note":5}})")
            << false << today + QStringLiteral(": ") << false;
        // Text in place of the record raises, whereas null is a valid answer that means there is
        // no record, as todayShapes shows.
        QTest::newRow("today, record as text")
            << "today" << 200 << QByteArray(R"({"success":true,"attendance":"none"})") << false
            << today + QStringLiteral(": the record is not an object") << false;
    }

    void failedReadsRaise() {
        QFETCH(QString, read);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(QString, failure);
        QFETCH(bool, signedOut);
        // The "read" value is both the last part of the route and the choice of client call below.
        const QString route = QStringLiteral("/attendance/") + read;
        // Declared for every row but put to use only by the late ones, and kept until the checks
        // are done.
        HeldAnswer lateAnswer;
        server.faults().set(QStringLiteral("GET"), route,
                            late ? lateAnswer.on(fault(status, body)) : fault(status, body));
        // Lets the client give up after 200 ms instead of waiting out the default limit.
        if (late) {
            ApiClient::setTimeLimit(200ms);
        }
        const QString raised = read == QLatin1String("register")
                                   ? failureOf(RemoteAttendanceService::staffRegister(token, day(-6), day()))
                               : read == QLatin1String("me") ? failureOf(RemoteAttendanceService::list(token))
                                                             : failureOf(RemoteAttendanceService::today(token));
        QVERIFY2(raised.startsWith(failure), qPrintable(raised));
        // The sign-out runs on after the read has raised. Waiting for it makes the list below
        // final and keeps it from spilling into the next row.
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
        // Compares the whole list: exactly one sign-out with the takeover message, or none at all.
        QCOMPARE(forcedSignOuts,
                 signedOut ? QStringList{QString::fromUtf8(SessionManager::supersededMessage)} : QStringList());
        // Let go only now, after the client has given up, so the answer cannot arrive in time and
        // spoil the time-out.
        lateAnswer.release(server);
    }

    // A write refused because the session was taken over ends it too; its answer stays a refusal.
    void aTakenOverWriteEndsTheSession() {
        answer(QStringLiteral("POST"), QStringLiteral("/attendance/check-in"), 401,
               R"({"success":false,"code":"SESSION_SUPERSEDED","message":"Signed in elsewhere"})");
        // Unlike the reads, a refused write returns its map with the server's message, so nothing
        // is raised here.
        const QVariantMap result = runTask(RemoteAttendanceService::checkIn(token));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QCOMPARE(result.value(QStringLiteral("message")).toString(), QStringLiteral("Signed in elsewhere"));
        // The handler may run after the call has returned, so the check is repeated until the list
        // matches or the wait runs out.
        QTRY_COMPARE(forcedSignOuts, QStringList{QString::fromUtf8(SessionManager::supersededMessage)});
        // The next test would otherwise start while the session manager is still signing out.
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
    }

    void checkInAndOut() {
        // Holds only while this account has no record for today: the marks above are for the
        // employee, and the earlier check-in got a prepared refusal.
        QVERIFY(!runTask(RemoteAttendanceService::today(token)));
        QVariantMap result = runTask(RemoteAttendanceService::checkIn(token));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
        std::optional<Attendance> today = runTask(RemoteAttendanceService::today(token));
        QVERIFY(today && today->checkIn);
        // A check-in alone gives no worked time; that comes with the check-out below.
        QVERIFY(!today->worked());
        // Allows a minute either way between the server's time and this one. secsTo() compares
        // moments, so the time zones need not match.
        QVERIFY(qAbs(today->checkIn->secsTo(QDateTime::currentDateTime())) < 60);
        // The second check-in goes to the real route of the test server, and its refusal comes
        // back as a map with the server's own sentence.
        result = runTask(RemoteAttendanceService::checkIn(token));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("You have already checked in today."));
        QVERIFY(runTask(RemoteAttendanceService::checkOut(token)).value(QStringLiteral("success")).toBool());
        today = runTask(RemoteAttendanceService::today(token));
        QVERIFY(today->worked());
        // The check-in, the refused repeat and the check-out together leave one record, not
        // several.
        QCOMPARE(runTask(RemoteAttendanceService::list(token)).size(), 1);
        QVERIFY(
            runTask(RemoteAttendanceService::markAllToday(token)).value(QStringLiteral("success")).toBool());
    }

    // "isMark" chooses between the two writes, which differ when the message is missing. An
    // invalid QVariant means that the result must hold no message.
    void writeAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isMark");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QVariant>("message");
        // The check-in fills in a general sentence of its own when the server gives none; the mark
        // in the next row leaves the message unset.
        QTest::newRow("check-in without message") << QByteArray(R"({"success":false})") << false << false
                                                  << QVariant(QStringLiteral("Something went wrong"));
        QTest::newRow("mark without message")
            << QByteArray(R"({"success":false})") << true << false << QVariant();
        // The "error" text is used when "message" is absent.
        QTest::newRow("error instead of message") << QByteArray(R"({"success":false,"error":"Closed"})")
                                                  << false << false << QVariant(QStringLiteral("Closed"));
        // The number 1 is not taken for true, so the write counts as failed, though its message is
        // still passed on.
        QTest::newRow("success as 1") << QByteArray(R"({"success":1,"message":"ok"})") << true << false
                                      << QVariant(QStringLiteral("ok"));
        QTest::newRow("not JSON") << QByteArray("oops") << true << false
                                  << QVariant(QStringLiteral("Network error: "));
    }

    void writeAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, isMark);
        QFETCH(bool, success);
        QFETCH(QVariant, message);
        // The status is 200 in every row, so the result depends on the body alone.
        answer(QStringLiteral("POST"),
               isMark ? QStringLiteral("/attendance/mark") : QStringLiteral("/attendance/check-in"), 200,
               body);
        const QVariantMap result =
            isMark
                ? runTask(RemoteAttendanceService::mark(token, employeeId, QStringLiteral("Absent"), day()))
                : runTask(RemoteAttendanceService::checkIn(token));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), success);
        if (!message.isValid()) {
            QVERIFY(!result.value(QStringLiteral("message")).isValid());
        } else {
            // Compares the beginning only, because the text after "Network error: " is left open.
            QVERIFY(result.value(QStringLiteral("message")).toString().startsWith(message.toString()));
        }
    }

    void missingEmployeeIdIsRefusedByTheServer() {
        // No fault is set, so the server itself looks up an id that was not created here.
        const QVariantMap result =
            runTask(RemoteAttendanceService::mark(token, 999999, QStringLiteral("Present"), day()));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QCOMPARE(result.value(QStringLiteral("message")).toString(), QStringLiteral("Employee not found."));
    }

    void todayShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        // The time ends in Z, which marks it as UTC, and the status is null on purpose: both are
        // checked below.
        QTest::newRow("utc check-in")
            << QByteArray(
                   R"({"success":true,"attendance":{"id":1,"workDate":"2024-01-02","checkIn":"2024-01-02T04:00:00Z","status":null}})")
            << true;
        QTest::newRow("no record") << QByteArray(R"({"success":true,"attendance":null})") << false;
    }

    void todayShapes() {
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        answer(QStringLiteral("GET"), QStringLiteral("/attendance/today"), 200, body);
        const std::optional<Attendance> today = runTask(RemoteAttendanceService::today(token));
        QCOMPARE(today.has_value(), present);
        if (present) {
            // QDateTime compares moments, so this holds in any time zone: 04:00 UTC is the same
            // moment as 09:00 at UTC+5.
            QCOMPARE(*today->checkIn, QDateTime(QDate(2024, 1, 2), QTime(4, 0), Qt::UTC).toLocalTime());
            // A record with a check-in but a null status reads as Present.
            QCOMPARE(today->status, QStringLiteral("Present"));
        }
    }

    // A write that fails on its way says so in the "message" of the result map, and says why in a
    // sentence the screens translate.
    void aWriteThatFailsOnItsWaySaysWhy_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no answer in time") << "slow" << "The server did not answer in time.";
        QTest::newRow("server down") << "down" << "The server could not be reached.";
        QTest::newRow("answer not JSON") << "garbled" << "The server's answer could not be read.";
    }

    void aWriteThatFailsOnItsWaySaysWhy() {
        QFETCH(QString, way);
        QFETCH(QString, failure);
        // Declared outside the branches so that it lives through the call that waits on it.
        HeldAnswer slow;
        if (way == QLatin1String("slow")) {
            ApiClient::setTimeLimit(200ms);
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/attendance/check-out"), slow.on());
        } else if (way == QLatin1String("down")) {
            // Points the client at an address where the connection fails, while the test server
            // itself keeps running.
            AppConfig::instance().setServerUrl(closedOrigin());
        } else {
            answer(QStringLiteral("POST"), QStringLiteral("/attendance/check-out"), 200, "oops");
        }
        const QVariantMap result = runTask(RemoteAttendanceService::checkOut(token));
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // the later tests would keep the wrong address.
        AppConfig::instance().setServerUrl(server.origin());
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QVERIFY(
            result.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Network error: ")));
        // "failure" holds the exact sentence used for translation, so it is compared in full,
        // while only the start of "message" is fixed.
        QCOMPARE(result.value(QStringLiteral("failure")).toString(), failure);
    }
};

// No GUI is needed, but the application object is: the network calls and the repeated checks rely
// on its event loop.
QTEST_GUILESS_MAIN(RemoteAttendanceServiceTest)
#include "remote_attendance_service_test.moc"
