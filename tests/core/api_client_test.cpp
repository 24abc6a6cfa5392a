/*
 * Exercises the HTTP client against a local development server, checking both the request that
 * goes out and the way its answer or failure comes back. A test builds a request, runs the send to
 * its end through runTask, then reads either the request the server recorded or the returned
 * response. Faults set for a method and path make the server answer with a chosen status, body,
 * content type or delay. The tests share one server, one time limit and one configured server
 * address, so what a test changes there has to be undone before the next one runs.
 */
#include "core/api_client.h"
#include "core/api_constants.h"
#include "core/app_config.h"
#include "core/app_error.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;

class ApiClientTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Without it a
    // fault left on GET /sync/full would answer later tests, and a shortened time limit would
    // carry over.
    void init() {
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void sendsBearerAndJsonHeaders() {
        runTask(ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/sync/full")))
                                    .bearer(QStringLiteral("t0ken"))
                                    .json(QJsonObject{{QStringLiteral("a"), 1}})));
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/sync/full"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer t0ken"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Compared byte for byte, so the JSON must be sent in compact form, without spaces or line
        // breaks.
        QCOMPARE(sent.body, QByteArray(R"({"a":1})"));
    }

    void requestWithoutTokenHasNoAuthorization() {
        runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QVERIFY(server.requests().last().header("Authorization").isEmpty());
        QVERIFY(server.requests().last().header("Content-Type").isEmpty());
    }

    void multipartFormCarriesFieldsAndItsOwnContentType() {
        MultipartForm form;
        form.addField(QStringLiteral("companyName"), QStringLiteral("Corner \"Shop\""));
        // A null value must still produce a part named phone; the field may not be dropped from
        // the form.
        form.addField(QStringLiteral("phone"), QString());
        runTask(ApiClient::send(
            ApiRequest::post(ApiConstants::url(QStringLiteral("/sync/full"))).bearer(QStringLiteral("t")).multipart(form)));
        const DevRecordedRequest sent = server.requests().last();
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // The quotes inside the value must arrive as typed, without escaping.
        QVERIFY(sent.body.contains("Corner \"Shop\""));
        QVERIFY(sent.body.contains("name=\"phone\""));
    }

    void unreadableFilePartIsAClearError() {
        MultipartForm form;
        // Adding the file stands outside the throwing check, so it must not raise itself; the
        // error is expected once the form is put into the request or sent.
        form.addFile(QStringLiteral("image"), env.path(QStringLiteral("missing.jpg")));
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(ApiClient::send(ApiRequest::post(ApiConstants::url(
                                                                       QStringLiteral("/sync/full")))
                                                                       .multipart(form))));
    }

    void anyStatusIsAnsweredNotRaised_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("422") << 422;
        QTest::newRow("500") << 500;
    }

    // An error status is an ordinary result: for 404, 422 and 500 alike send returns, and the JSON
    // body stays readable for its message.
    void anyStatusIsAnsweredNotRaised() {
        QFETCH(int, status);
        DevFault fault;
        fault.status = status;
        fault.body = R"({"message":"nope"})";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QCOMPARE(response.status, status);
        QCOMPARE(response.jsonObject().value(QStringLiteral("message")).toString(), QStringLiteral("nope"));
    }

    void unknownPathAnswers404() {
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/no-such-thing")))));
        QCOMPARE(response.status, 404);
    }

    void unreadableBodiesAreErrorsNotCrashes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("cut short") << QByteArray(R"({"success": tr)");
        QTest::newRow("empty") << QByteArray("");
    }

    // The send succeeds with 200 whatever the body holds; the error is raised only when the body
    // is parsed, by json() and jsonObject() alike.
    void unreadableBodiesAreErrorsNotCrashes() {
        QFETCH(QByteArray, body);
        DevFault fault;
        fault.status = 200;
        fault.body = body;
        fault.contentType = "text/html";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QCOMPARE(response.status, 200);
        QVERIFY_THROWS_EXCEPTION(AppError, response.json());
        QVERIFY_THROWS_EXCEPTION(AppError, response.jsonObject());
    }

    void bareJsonValuesAreRead() {
        DevFault fault;
        fault.status = 200;
        fault.body = "true";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        const ApiResponse response =
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
        QCOMPARE(response.json(), QJsonValue(true));
        // A bare true is valid JSON but no object, so only json() accepts it.
        QVERIFY_THROWS_EXCEPTION(AppError, response.jsonObject());
    }

    void slowAnswerRunsOutOfTime() {
        ApiClient::setTimeLimit(300ms);
        DevFault fault;
        // The answer comes at 1500 ms, five times the 300 ms limit, so the limit is reached first.
        fault.delayMs = 1500;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        QVERIFY_THROWS_EXCEPTION(
            TimeoutError, runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))))));
    }

    void answerWithinTheLimitArrives() {
        ApiClient::setTimeLimit(3000ms);
        DevFault fault;
        fault.delayMs = 100;
        fault.status = 200;
        fault.body = "{}";
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))))).status,
                 200);
    }

    void serverDownIsATransportError() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Port 0 lets the system pick a free port. Its number is read before closing, because a
        // closed QTcpServer reports port 0; afterwards nothing listens there and the connection
        // fails.
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const QString origin = AppConfig::instance().serverUrl();
        AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        try {
            runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full")))));
            QFAIL("a closed port must fail");
        } catch (const TransportError& error) {
            QVERIFY(!error.message().isEmpty());
        }
        // The configuration is a shared instance, so the saved address is put back for later
        // requests.
        AppConfig::instance().setServerUrl(origin);
    }

private:
    // Members are built in declaration order and destroyed in reverse, so the environment exists
    // before the server starts and outlives it.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(ApiClientTest)
#include "api_client_test.moc"
