/*
 * Exercises sign-in, registration, password change, the user list and permission upload against a
 * development server, first end to end with real accounts, then with prepared answers from data
 * tables. Two ways of failing are pinned down: login, registration and password change return a
 * map with success false and a message, while the user list and permission calls throw. Rows
 * marked late hold the answer back until a shortened client time limit has passed. That limit, the
 * faults and the request log outlast a test, so init resets them; accounts stay, which is why the
 * tests use different addresses.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_permission_service.h"
#include "services/server_side_services/remote_sync_service.h"
#include "services/server_side_services/remote_user_service.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString ownerPassword = QStringLiteral("secret12");

// A body that is not a JSON object gives an empty one, so a malformed request fails in the field
// checks that follow.
QJsonObject sentBody(const DevRecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// Builds a list with a single module entry. Edit and delete are sent as false, so a test varies
// just the view and add rights.
QJsonArray rights(const QString& module, bool view, bool add) {
    return QJsonArray{QJsonObject{{QStringLiteral("module"), module},
                                  {QStringLiteral("canView"), view},
                                  {QStringLiteral("canAdd"), add},
                                  {QStringLiteral("canEdit"), false},
                                  {QStringLiteral("canDelete"), false}}};
}
} // namespace

class RemoteUserServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        server.faults().clear();
        server.clearRequests();
        // The limit is static and belongs to the whole process. The time-out rows lower it to 300
        // ms, and without this later tests would run under that limit too.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void signInEndToEnd() {
        const auto owner = server.createAccount(QStringLiteral("owner@shop.test"), ownerPassword);
        // The capitals are deliberate: the request must carry the address in lower case, as the
        // check of the sent body shows.
        const QVariantMap result =
            runTask(RemoteUserService::loginFromServer(QStringLiteral("Owner@Shop.TEST"), ownerPassword));
        QVERIFY2(result.value(QStringLiteral("success")).toBool(),
                 qPrintable(result.value(QStringLiteral("message")).toString()));
        // Two dots part the token into three pieces, the shape of a JSON Web Token.
        QCOMPARE(result.value(QStringLiteral("token")).toString().count(QLatin1Char('.')), 2);
        const QVariantMap user = result.value(QStringLiteral("user")).toMap();
        QCOMPARE(user.value(QStringLiteral("id")).toLongLong(), owner.id);
        QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("owner@shop.test"));
        QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("owner"));

        // Read before the second sign-in, which would become the last request.
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/auth/login"));
        // There is no token yet at sign-in, so no authorisation header may be sent.
        QVERIFY(sent.header("Authorization").isEmpty());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sentBody(sent).value(QStringLiteral("email")).toString(), QStringLiteral("owner@shop.test"));

        // A wrong password is an ordinary result: the map comes back with the server's text and
        // nothing is thrown.
        const QVariantMap refused = runTask(RemoteUserService::loginFromServer(
            QStringLiteral("owner@shop.test"), QStringLiteral("guess123")));
        QVERIFY(!refused.value(QStringLiteral("success")).toBool());
        QCOMPARE(refused.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Invalid email or password."));
    }

    void registrationEndToEnd() {
        LogCapture log;
        const QVariantMap owner = runTask(RemoteUserService::registerToServer(
            QStringLiteral("new-owner@shop.test"), QStringLiteral("New Owner"), ownerPassword,
            QStringLiteral("owner"), QStringLiteral("newowner")));
        QVERIFY2(owner.value(QStringLiteral("success")).toBool(),
                 qPrintable(owner.value(QStringLiteral("message")).toString()));
        QVERIFY(!owner.value(QStringLiteral("message")).toString().isEmpty());
        const QString token = owner.value(QStringLiteral("token")).toString();
        QVERIFY(!token.isEmpty());
        // The sub-user below is registered under this id, so it is taken from the answer, not
        // assumed.
        const qint64 ownerId =
            owner.value(QStringLiteral("user")).toMap().value(QStringLiteral("id")).toLongLong();
        const DevRecordedRequest sent = server.requests().last();
        QVERIFY(sent.header("Authorization").isEmpty());
        // The key has to be sent with the value null. Were it left out, value() would give an
        // undefined value, for which isNull() is false.
        QVERIFY(sentBody(sent).value(QStringLiteral("parentId")).isNull());
        QCOMPARE(sentBody(sent).value(QStringLiteral("username")).toString(), QStringLiteral("newowner"));

        // A sub-user goes under its owner, on the owner's word.
        const QVariantMap staff = runTask(RemoteUserService::registerToServer(
            QStringLiteral("till@shop.test"), QStringLiteral("Till"), QStringLiteral("till-pass"),
            QStringLiteral("staff"), QString(), ownerId, token));
        QVERIFY2(staff.value(QStringLiteral("success")).toBool(),
                 qPrintable(staff.value(QStringLiteral("message")).toString()));
        QCOMPARE(staff.value(QStringLiteral("user")).toMap().value(QStringLiteral("parentId")).toLongLong(),
                 ownerId);
        // With a token passed in, registration sends it as a bearer header; the owner's own
        // registration above sent none.
        QCOMPARE(server.requests().last().header("Authorization"), ("Bearer " + token).toUtf8());

        // Nobody else can add users to the shop.
        const QVariantMap stranger = runTask(RemoteUserService::registerToServer(
            QStringLiteral("intruder@shop.test"), QStringLiteral("Intruder"), QStringLiteral("in-pass"),
            QStringLiteral("admin"), QString(), ownerId));
        // This call names the same owner id but passes no token. Knowing the id must not be enough
        // to join the shop, not even for the admin role.
        QVERIFY(!stranger.value(QStringLiteral("success")).toBool());
        QCOMPARE(stranger.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Sign in to add users to a shop."));
    }

    void resultMapFailures_data() {
        // One table serves three calls; the test picks the call and its path by this word.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<QString>("message"); // exact, or a prefix ending in ": "

        // Stands in for the page a gateway sends in place of JSON. Unreadable answers end as a
        // network error whatever their status, as the 502 and 200 rows show.
        const QByteArray html = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        const QString network = QStringLiteral("Network error: ");
        // The next rows fix where the text comes from: message first, then error, then the fixed
        // text of the operation.
        QTest::newRow("login 401 with message")
            << "login" << 401 << QByteArray(R"({"success":false,"message":"Wrong password"})") << false
            << "Wrong password";
        QTest::newRow("login 401 with error")
            << "login" << 401 << QByteArray(R"({"error":"Unauthorised"})") << false << "Unauthorised";
        QTest::newRow("login 401 with neither")
            << "login" << 401 << QByteArray(R"({"success":false})") << false << "Login failed";
        // Neither status 200 nor a token makes a sign-in: success has to be true as well.
        QTest::newRow("login 200 refused")
            << "login" << 200 << QByteArray(R"({"success":false,"token":"x"})") << false << "Login failed";
        // The text "true" is not the boolean true, so it counts as a refusal.
        QTest::newRow("login success as text")
            << "login" << 200 << QByteArray(R"({"success":"true","token":"x"})") << false << "Login failed";
        QTest::newRow("login HTML page") << "login" << 502 << html << false << network;
        QTest::newRow("login 200 HTML page") << "login" << 200 << html << false << network;
        // Valid JSON, but not an object, so it is treated like an unreadable page.
        QTest::newRow("login body an array") << "login" << 200 << QByteArray("[]") << false << network;
        QTest::newRow("login time-out") << "login" << 0 << QByteArray() << true << network;

        QTest::newRow("register 422 with message")
            << "register" << 422 << QByteArray(R"({"message":"Email taken"})") << false << "Email taken";
        QTest::newRow("register 422 with error")
            << "register" << 422 << QByteArray(R"({"error":"Bad role"})") << false << "Bad role";
        QTest::newRow("register 500 with neither")
            << "register" << 500 << QByteArray("{}") << false << "Registration failed";
        // As with login, an accepted status does not outweigh success being false.
        QTest::newRow("register 201 refused")
            << "register" << 201 << QByteArray(R"({"success":false})") << false << "Registration failed";
        QTest::newRow("register HTML page") << "register" << 500 << html << false << network;
        QTest::newRow("register time-out") << "register" << 0 << QByteArray() << true << network;

        QTest::newRow("password 422 with message")
            << "password" << 422 << QByteArray(R"({"status":false,"message":"Too short"})") << false
            << "Too short";
        // Password change differs from the other two: an error member is passed over and the fixed
        // text is used.
        QTest::newRow("password error is not read")
            << "password" << 422 << QByteArray(R"({"error":"Too short"})") << false << "Failed";
        // This answer is judged by its status member. Success true and a token do not make up for
        // its absence.
        QTest::newRow("password success but no status")
            << "password" << 200 << QByteArray(R"({"success":true,"token":"x"})") << false << "Failed";
        // A message is still shown when the status member is missing.
        QTest::newRow("password success, no status, message")
            << "password" << 200 << QByteArray(R"({"success":true,"message":"Hmm"})") << false << "Hmm";
        QTest::newRow("password HTML page") << "password" << 200 << html << false << network;
        QTest::newRow("password time-out") << "password" << 0 << QByteArray() << true << network;
    }

    void resultMapFailures() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(QString, message);
        DevFault fault;
        fault.status = status;
        fault.body = body;
        // The content type follows the body, so an HTML page is also labelled as one and the table
        // needs no column for it.
        if (body.startsWith('<')) {
            fault.contentType = "text/html";
        }
        // Declared outside the condition so that it lives until the function ends; the client
        // waits on the held answer further down.
        HeldAnswer lateAnswer;
        if (late) {
            // The same fault, now held back. The client's limit is cut to 300 ms so that it gives
            // up quickly.
            fault = lateAnswer.on(fault);
            ApiClient::setTimeLimit(300ms);
        }
        QVariantMap result;
        if (operation == QLatin1String("login")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"), fault);
            result =
                runTask(RemoteUserService::loginFromServer(QStringLiteral("a@shop.test"), ownerPassword));
        } else if (operation == QLatin1String("register")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/register"), fault);
            result = runTask(RemoteUserService::registerToServer(QStringLiteral("a@shop.test"),
                                                                 QStringLiteral("A"), ownerPassword,
                                                                 QStringLiteral("owner"), QString()));
        } else {
            // The remaining operation, "password". The token "t" belongs to no account, which does
            // not matter as the fault supplies the answer.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/change-password"), fault);
            result = runTask(RemoteUserService::changePasswordOnServer(
                ownerPassword, QStringLiteral("new-pass"), QStringLiteral("t")));
        }
        // Compared as a QVariant so that the entry has to be there: toBool() would read a missing
        // one as false and pass.
        QCOMPARE(result.value(QStringLiteral("success")), QVariant(false));
        const QString got = result.value(QStringLiteral("message")).toString();
        // A network error continues with a text that depends on the failure, so only the prefix is
        // fixed, but something must follow it. Other messages must match exactly.
        if (message.endsWith(QLatin1String(": "))) {
            QVERIFY2(got.startsWith(message) && got.size() > message.size(), qPrintable(got));
        } else {
            QCOMPARE(got, message);
        }
    }

    // A refusal in a readable answer carries its status, so the caller can tell a refused account
    // from a server it could not ask.
    void loginRefusalsCarryTheirStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");      // answered only after the client gave up
        // Tells whether the result has a statusCode entry as well as its value.
        QTest::addColumn<int>("statusCode"); // 0: none carried
        QTest::newRow("401") << 401 << QByteArray(R"({"success":false,"message":"Wrong password"})") << false
                             << 401;
        QTest::newRow("403 locked") << 403 << QByteArray(R"({"success":false,"code":"ACCOUNT_LOCKED"})")
                                    << false << 403;
        // Even a 200 is carried when the body says no, so the entry alone does not mean an HTTP
        // error.
        QTest::newRow("200 refused") << 200 << QByteArray(R"({"success":false})") << false << 200;
        // The server did answer 401, but as a page that cannot be read, so it is not taken as a
        // verdict on the account and no status is passed on.
        QTest::newRow("HTML page") << 401 << QByteArray("<html>401</html>") << false << 0;
        QTest::newRow("time-out") << 0 << QByteArray() << true << 0;
    }

    void loginRefusalsCarryTheirStatus() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(int, statusCode);
        HeldAnswer lateAnswer;
        // The fault is set before the time limit is lowered, and the held answer outlives the call
        // because it is declared at function level.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                            late ? lateAnswer.on(fault(status, body)) : fault(status, body));
        if (late) {
            ApiClient::setTimeLimit(300ms);
        }
        const QVariantMap result =
            runTask(RemoteUserService::loginFromServer(QStringLiteral("a@shop.test"), ownerPassword));
        QCOMPARE(result.value(QStringLiteral("success")), QVariant(false));
        // Presence is checked apart from the value, since a missing entry also reads as 0 below.
        QCOMPARE(result.contains(QStringLiteral("statusCode")), statusCode != 0);
        QCOMPARE(result.value(QStringLiteral("statusCode")).toInt(), statusCode);
    }

    // A listed account is active unless the server says otherwise.
    void listedUsersTakeTheServersStatus_data() {
        QTest::addColumn<QByteArray>("status"); // the member as JSON, empty: not sent
        QTest::addColumn<bool>("active");
        // Absent and null both count as active. The rows after them switch an account off for
        // false, 0, and the texts "0" and "inactive".
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("text 0") << QByteArray(R"("0")") << false;
        QTest::newRow("text inactive") << QByteArray(R"("inactive")") << false;
    }

    void listedUsersTakeTheServersStatus() {
        QFETCH(QByteArray, status);
        QFETCH(bool, active);
        // Spliced in as raw JSON, so types are kept: 0 gives ,"status":0 and the quoted row gives
        // ,"status":"0". An empty value adds nothing, comma included.
        const QByteArray member = status.isEmpty() ? QByteArray() : ",\"status\":" + status;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/auth/users"),
                            fault(200, R"({"users":[{"id":2,"name":"B","email":"b@x.test","role":"staff",)"
                                       R"("createdOn":"2026-01-01T00:00:00.000")" +
                                           member + "}]}"));
        // The fault answers whatever the token, so the test needs no account.
        const QList<User> users = runTask(RemoteUserService::getUsers(QStringLiteral("t")));
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().status, active);
    }

    void userListEndToEnd() {
        const auto owner = server.createAccount(QStringLiteral("list-owner@shop.test"), ownerPassword);
        server.createAccount(QStringLiteral("list-admin@shop.test"), ownerPassword, QStringLiteral("admin"),
                             owner.id);
        const auto staff = server.createAccount(QStringLiteral("list-staff@shop.test"), ownerPassword,
                                                QStringLiteral("staff"), owner.id);
        // An owner of a different shop, who must not appear in the list below.
        server.createAccount(QStringLiteral("elsewhere@shop.test"), ownerPassword);
        const auto benched = server.createAccount(QStringLiteral("list-benched@shop.test"), ownerPassword,
                                                  QStringLiteral("staff"), owner.id);
        // Switched off directly in the store, so the listing is the only client call involved.
        server.inServer([&](DevAccountServer& dev) { dev.store().setActive(benched.id, false); });

        const QList<User> users = runTask(RemoteUserService::getUsers(owner.token));
        // The owner, the admin, the staff member and the benched one. The size is checked before
        // the rows are read by index, and these come in the order the accounts were made.
        QCOMPARE(users.size(), 4);
        QCOMPARE(users.at(0).serverId, std::optional<qint64>(owner.id));
        QVERIFY(!users.at(0).parentId);
        QCOMPARE(users.at(2).serverId, std::optional<qint64>(staff.id));
        QCOMPARE(users.at(2).parentId, std::optional<qint64>(owner.id));
        QCOMPARE(users.at(1).role, QStringLiteral("admin"));
        for (const User& user : users) {
            // Listed users come without a local id or a password: the server's id is in serverId,
            // and they count as synced.
            QVERIFY(!user.id);
            QCOMPARE(user.password, QString());
            // Only the benched account may be inactive; for the other three the ids differ and the
            // status must be true.
            QCOMPARE(user.status, user.serverId != benched.id);
            QCOMPARE(user.isSynced, 1);
        }
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.header("Authorization"), ("Bearer " + owner.token).toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));

        // Staff without the right to see users is refused.
        try {
            // No rights have been granted to this staff account, so its valid token is not enough.
            runTask(RemoteUserService::getUsers(staff.token));
            QFAIL("staff saw the user list");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to fetch users"));
        }
    }

    void userListFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<QString>("message"); // empty: any AppError; "timeout": TimeoutError
        // A sound row, placed before the one with the null date below: a single bad entry must
        // fail the whole list, not be dropped from it.
        const QByteArray good =
            R"({"id":1,"parentId":null,"name":"A","username":null,"email":"a@x.test","role":"owner","createdOn":"2026-01-01T00:00:00.000Z"})";
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"Unauthenticated."})") << false
                             << "Failed to fetch users";
        QTest::newRow("500") << 500 << QByteArray("{}") << false << "Failed to fetch users";
        QTest::newRow("createdOn null")
            << 200
            << QByteArray(R"({"users":[)" + good +
                          R"(,{"id":2,"name":"B","email":"b@x.test","role":"staff","createdOn":null}]})")
            << false << "";
        QTest::newRow("createdOn a word")
            << 200
            << QByteArray(
                   R"({"users":[{"id":2,"name":"B","email":"b@x.test","role":"staff","createdOn":"soon"}]})")
            << false << "";
        QTest::newRow("name missing")
            << 200
            << QByteArray(
                   R"({"users":[{"id":2,"email":"b@x.test","role":"staff","createdOn":"2026-01-01"}]})")
            << false << "";
        // An id sent as the text "2" is not turned into a number but fails the list.
        QTest::newRow("id as text")
            << 200
            << QByteArray(
                   R"({"users":[{"id":"2","name":"B","email":"b@x.test","role":"staff","createdOn":"2026-01-01"}]})")
            << false << "";
        // A missing list is an error. Taken as an empty list, it would look like a shop without
        // users.
        QTest::newRow("no list") << 200 << QByteArray(R"({"success":true})") << false << "";
        QTest::newRow("HTML page") << 200 << QByteArray("<html>oops</html>") << false << "";
        QTest::newRow("time-out") << 0 << QByteArray() << true << "timeout";
    }

    void userListFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(QString, message);
        HeldAnswer lateAnswer;
        // Keyed by method and path, so making the account below is not affected by this fault.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/auth/users"),
                            late ? lateAnswer.on(fault(status, body)) : fault(status, body));
        if (late) {
            ApiClient::setTimeLimit(300ms);
        }
        const auto owner = server.createAccount(
            QStringLiteral("fail-%1@shop.test").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')),
            ownerPassword);
        try {
            runTask(RemoteUserService::getUsers(owner.token));
            QFAIL("the list was answered");
        } catch (const TimeoutError&) {
            // Placed before the general handler so that a time-out is recognised by its type, not
            // by its text.
            QCOMPARE(message, QStringLiteral("timeout"));
        } catch (const AppError& error) {
            // A row that expects a time-out must not pass with some other error.
            QVERIFY(message != QLatin1String("timeout"));
            if (!message.isEmpty()) {
                QCOMPARE(error.message(), message);
            } else {
                // These answers have status 200, so the error must come from reading them. The
                // refusal text would mean that the status had been blamed.
                QVERIFY(error.message() != QLatin1String("Failed to fetch users"));
            }
        }
    }

    void passwordChangeEndToEnd() {
        const auto owner = server.createAccount(QStringLiteral("change@shop.test"), ownerPassword);
        // The wrong attempt comes first, while the token is still valid, so the refusal can only
        // be about the password.
        const QVariantMap wrong = runTask(RemoteUserService::changePasswordOnServer(
            QStringLiteral("not-it"), QStringLiteral("brand-new"), owner.token));
        QVERIFY(!wrong.value(QStringLiteral("success")).toBool());
        QCOMPARE(wrong.value(QStringLiteral("message")).toString(),
                 QStringLiteral("The current password is incorrect."));

        const QVariantMap changed = runTask(RemoteUserService::changePasswordOnServer(
            ownerPassword, QStringLiteral("brand-new"), owner.token));
        QVERIFY2(changed.value(QStringLiteral("success")).toBool(),
                 qPrintable(changed.value(QStringLiteral("message")).toString()));
        const QString fresh = changed.value(QStringLiteral("token")).toString();
        // The answer must bring a new token, because the one used for the change stops working.
        QVERIFY(!fresh.isEmpty() && fresh != owner.token);
        const QJsonObject body = sentBody(server.requests().last());
        QCOMPARE(body.value(QStringLiteral("current_password")).toString(), ownerPassword);
        // The caller gives the new password once, and the service sends it again as the
        // confirmation.
        QCOMPARE(body.value(QStringLiteral("new_password_confirmation")).toString(),
                 QStringLiteral("brand-new"));

        // Signing in with both passwords shows that the server stored the new one and dropped the
        // old, beyond what the answer claimed.
        QVERIFY(runTask(RemoteUserService::loginFromServer(QStringLiteral("change@shop.test"),
                                                           QStringLiteral("brand-new")))
                    .value(QStringLiteral("success"))
                    .toBool());
        QVERIFY(
            !runTask(RemoteUserService::loginFromServer(QStringLiteral("change@shop.test"), ownerPassword))
                 .value(QStringLiteral("success"))
                 .toBool());
        // The fresh token works; the old one ended with the change.
        QCOMPARE(runTask(RemoteUserService::getUsers(fresh)).size(), 1);
        // A client that went on using the token from before the change would be refused here.
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteUserService::getUsers(owner.token)));
    }

    void permissionsEndToEnd() {
        const auto owner = server.createAccount(QStringLiteral("perm-owner@shop.test"), ownerPassword);
        const auto staff = server.createAccount(QStringLiteral("perm-staff@shop.test"), ownerPassword,
                                                QStringLiteral("staff"), owner.id);
        // Sent with the owner's token; the staff member is named by id in the body.
        const QJsonObject answer = runTask(RemotePermissionService::createPermissions(
            rights(QStringLiteral("products"), true, true), staff.id, owner.token));
        QVERIFY(answer.value(QStringLiteral("success")).toBool());
        const QJsonObject body = sentBody(server.requests().last());
        QCOMPARE(body.value(QStringLiteral("userId")).toInteger(), staff.id);
        QCOMPARE(body.value(QStringLiteral("permissions"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("canAdd")),
                 QJsonValue(true));

        // A second upload replaces the rights; the backup carries them.
        runTask(RemotePermissionService::createPermissions(rights(QStringLiteral("users"), true, false),
                                                           staff.id, owner.token));
        const QJsonArray stored = runTask(RemoteSyncService::fullSync(owner.token))
                                      .value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("permissions"))
                                      .toArray();
        // One row, not two: the "products" entry of the first upload is gone and not kept beside
        // "users".
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toObject().value(QStringLiteral("module")).toString(),
                 QStringLiteral("users"));
        // In the backup the staff member's id is called subUserId, while the upload named it
        // userId.
        QCOMPARE(stored.first().toObject().value(QStringLiteral("subUserId")).toInteger(), staff.id);

        // With the "users" view right only, the staff member sees the list but cannot grant rights.
        QCOMPARE(runTask(RemoteUserService::getUsers(staff.token)).size(), 2);
        try {
            // The staff member asks for more rights for itself, with its own token. Being allowed
            // to view users must not extend to this.
            runTask(RemotePermissionService::createPermissions(rights(QStringLiteral("users"), true, true),
                                                               staff.id, staff.token));
            QFAIL("staff changed rights");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create permissions"));
        }
    }

    void permissionFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late"); // answered only after the client gave up
        // An empty text means the call succeeds; "timeout" and "unreadable" name kinds of failure,
        // and anything else is the exact error text.
        QTest::addColumn<QString>("message");
        QTest::newRow("422") << 422 << QByteArray(R"({"message":"bad"})") << false
                             << "Failed to create permissions";
        // The status is judged before the body, so an HTML page under a 500 still gives the fixed
        // text.
        QTest::newRow("500") << 500 << QByteArray("<html></html>") << false << "Failed to create permissions";
        // Acceptance rests on the status, as the answer needs no success member and is handed back
        // as it came.
        QTest::newRow("200 accepted") << 200 << QByteArray(R"({"ok":1})") << false << "";
        // The status says created but the body is not JSON, so the call must fail rather than
        // return an empty answer.
        QTest::newRow("201 HTML page") << 201 << QByteArray("<html></html>") << false << "unreadable";
        QTest::newRow("time-out") << 0 << QByteArray() << true << "timeout";
    }

    void permissionFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(QString, message);
        HeldAnswer lateAnswer;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/permissions"),
                            late ? lateAnswer.on(fault(status, body)) : fault(status, body));
        if (late) {
            ApiClient::setTimeLimit(300ms);
        }
        try {
            const QJsonObject answer = runTask(RemotePermissionService::createPermissions(
                rights(QStringLiteral("products"), true, false), 1, QStringLiteral("t")));
            // Getting this far means nothing was thrown, which is right just for the row with an
            // empty message.
            QVERIFY(message.isEmpty());
            QCOMPARE(answer.value(QStringLiteral("ok")).toInt(), 1);
        } catch (const TimeoutError&) {
            // Reached by type, ahead of the general handler; the other rows would fail this
            // comparison.
            QCOMPARE(message, QStringLiteral("timeout"));
        } catch (const AppError& error) {
            if (message == QLatin1String("unreadable")) {
                // The error has to come from reading the body, so it must differ from the text
                // used for a refused status.
                QVERIFY(error.message() != QLatin1String("Failed to create permissions"));
            } else {
                QCOMPARE(error.message(), message);
            }
        }
    }

private:
    // Comes before the server so that it is built first and destroyed last.
    TestEnvironment env;
    DevServerFixture server;
};

// No window system is needed, as the tests run under QCoreApplication.
QTEST_GUILESS_MAIN(RemoteUserServiceTest)
#include "remote_user_service_test.moc"
