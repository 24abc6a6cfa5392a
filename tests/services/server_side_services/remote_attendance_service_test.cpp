#include "core/network/api_client.h"
#include "models/employee.h"
#include "services/server_side_services/remote_attendance_service.h"
#include "services/server_side_services/remote_employee_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

using namespace std::chrono_literals;

class RemoteAttendanceServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    QString token;
    qint64 employeeId = 0;

    static QString day(int offset = 0) {
        return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    }

    void answer(const QString& method, const QString& route, int status, const QByteArray& body) {
        server.faults().set(method, route, fault(status, body));
    }

private slots:
    void initTestCase() {
        token = server.createAccount(QStringLiteral("attendance@shop.pk"), QStringLiteral("secret123")).token;
        Employee asad;
        asad.firstName = QStringLiteral("Asad");
        asad.lastName = QStringLiteral("Ali");
        asad.empCode = QStringLiteral("E-1");
        asad.designation = QStringLiteral("Cashier");
        employeeId = runTask(RemoteEmployeeService::createEmployee(asad.serverForm(), token))
                         .value(QStringLiteral("id"))
                         .toInteger();
    }

    void init() {
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void markingAndTheRegister() {
        QVariantMap result =
            runTask(RemoteAttendanceService::mark(token, employeeId, QStringLiteral("Present"), day()));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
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
        QVERIFY(members.first().mtd >= 1.0);

        runTask(RemoteAttendanceService::mark(token, employeeId, std::nullopt, day()));
        QCOMPARE(
            QJsonDocument::fromJson(server.requests().last().body).object().value(QStringLiteral("status")),
            QJsonValue(QString()));
        members = runTask(RemoteAttendanceService::staffRegister(token, day(-6), day()));
        QVERIFY(!members.first().days.contains(day()));
    }

    void registerQueryCannotBeBentByItsDays() {
        // Sent as one value, the text is no day, so the server refuses it instead of reading a second "to".
        QCOMPARE(runTask(RemoteAttendanceService::staffRegister(token, day(-6), day())).size(), 1);
        QVERIFY(runTask(RemoteAttendanceService::staffRegister(
                            token, day(-6) + QStringLiteral("&to=") + day(), QStringLiteral("2000-01-01")))
                    .isEmpty());
    }

    void registerShapes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("firstDay");
        QTest::newRow("500 with success true")
            << 500
            << QByteArray(
                   R"({"success":true,"members":[{"employeeId":4,"name":"Sara","days":{"2024-01-02":"Leave"}}]})")
            << 1 << QStringLiteral("Leave");
        QTest::newRow("a day marked null")
            << 200
            << QByteArray(
                   R"({"success":true,"members":[{"employeeId":4,"days":{"2024-01-02":null},"mtd":"3"}]})")
            << 1 << QStringLiteral("null");
        QTest::newRow("member without employeeId")
            << 200 << QByteArray(R"({"success":true,"members":[{"employeeId":4},{"name":"Ghost"}]})") << 0
            << QString();
        QTest::newRow("employeeId as text")
            << 200 << QByteArray(R"({"success":true,"members":[{"employeeId":"4"}]})") << 0 << QString();
        QTest::newRow("employeeId not a server id")
            << 200 << QByteArray(R"({"success":true,"members":[{"employeeId":0}]})") << 0 << QString();
        QTest::newRow("success as text")
            << 200 << QByteArray(R"({"success":"true","members":[{"employeeId":4}]})") << 0 << QString();
        QTest::newRow("html") << 502 << QByteArray("<html>Bad gateway</html>") << 0 << QString();
    }

    void registerShapes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, members);
        QFETCH(QString, firstDay);
        answer(QStringLiteral("GET"), QStringLiteral("/attendance/register"), status, body);
        const QList<RegisterMember> read =
            runTask(RemoteAttendanceService::staffRegister(token, day(-6), day()));
        QCOMPARE(read.size(), members);
        if (members > 0) {
            QCOMPARE(read.first().days.value(QStringLiteral("2024-01-02")), firstDay);
            QCOMPARE(read.first().mtd, 0.0);
        }
    }

    void checkInAndOut() {
        QVERIFY(!runTask(RemoteAttendanceService::today(token)));
        QVariantMap result = runTask(RemoteAttendanceService::checkIn(token));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
        std::optional<Attendance> today = runTask(RemoteAttendanceService::today(token));
        QVERIFY(today && today->checkIn);
        QVERIFY(!today->worked());
        QVERIFY(qAbs(today->checkIn->secsTo(QDateTime::currentDateTime())) < 60);
        result = runTask(RemoteAttendanceService::checkIn(token));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("You have already checked in today."));
        QVERIFY(runTask(RemoteAttendanceService::checkOut(token)).value(QStringLiteral("success")).toBool());
        today = runTask(RemoteAttendanceService::today(token));
        QVERIFY(today->worked());
        QCOMPARE(runTask(RemoteAttendanceService::list(token)).size(), 1);
        QVERIFY(
            runTask(RemoteAttendanceService::markAllToday(token)).value(QStringLiteral("success")).toBool());
    }

    void writeAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isMark");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QVariant>("message");
        QTest::newRow("check-in without message") << QByteArray(R"({"success":false})") << false << false
                                                  << QVariant(QStringLiteral("Something went wrong"));
        QTest::newRow("mark without message")
            << QByteArray(R"({"success":false})") << true << false << QVariant();
        QTest::newRow("error instead of message") << QByteArray(R"({"success":false,"error":"Closed"})")
                                                  << false << false << QVariant(QStringLiteral("Closed"));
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
            QVERIFY(result.value(QStringLiteral("message")).toString().startsWith(message.toString()));
        }
    }

    void missingEmployeeIdIsRefusedByTheServer() {
        const QVariantMap result =
            runTask(RemoteAttendanceService::mark(token, 999999, QStringLiteral("Present"), day()));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QCOMPARE(result.value(QStringLiteral("message")).toString(), QStringLiteral("Employee not found."));
    }

    void todayShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        QTest::newRow("utc check-in")
            << QByteArray(
                   R"({"success":true,"attendance":{"id":1,"workDate":"2024-01-02","checkIn":"2024-01-02T04:00:00Z","status":null}})")
            << true;
        QTest::newRow("note as a number")
            << QByteArray(
                   R"({"success":true,"attendance":{"id":1,"checkIn":"2024-01-02T04:00:00Z","note":5}})")
            << false;
        QTest::newRow("no record") << QByteArray(R"({"success":true,"attendance":null})") << false;
    }

    void todayShapes() {
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        answer(QStringLiteral("GET"), QStringLiteral("/attendance/today"), 200, body);
        const std::optional<Attendance> today = runTask(RemoteAttendanceService::today(token));
        QCOMPARE(today.has_value(), present);
        if (present) {
            QCOMPARE(*today->checkIn, QDateTime(QDate(2024, 1, 2), QTime(4, 0), Qt::UTC).toLocalTime());
            QCOMPARE(today->status, QStringLiteral("Present"));
        }
    }

    void timeOutIsANetworkError() {
        ApiClient::setTimeLimit(200ms);
        DevFault slow;
        slow.delayMs = 1000;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/attendance/check-out"), slow);
        const QVariantMap result = runTask(RemoteAttendanceService::checkOut(token));
        QVERIFY(!result.value(QStringLiteral("success")).toBool());
        QVERIFY(
            result.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Network error: ")));
    }
};

QTEST_GUILESS_MAIN(RemoteAttendanceServiceTest)
#include "remote_attendance_service_test.moc"
