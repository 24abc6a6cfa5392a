#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/network/server_answer_monitor.h"
#include "core/network/server_reachability.h"
#include "core/shell/app_error.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
enum class Outcome { answered, serverFailure, timedOut };

// One request to the development server, acted out as the outcome says; true when it got an answer.
// Out of time: the server holds its answers at `late` (every request's, until the test lets them go)
// and the request gives up after 150 ms.
bool request(DevServerFixture& server, Outcome outcome, const HeldAnswer& late) {
    server.faults().clear();
    DevFault fault;
    if (outcome == Outcome::serverFailure) {
        fault.status = 503;
    } else if (outcome == Outcome::timedOut) {
        fault = late.on();
        ApiClient::setTimeLimit(std::chrono::milliseconds(150));
    }
    if (outcome != Outcome::answered) {
        server.faults().set(QStringLiteral("*"), QStringLiteral("*"), fault);
    }
    bool answered = true;
    try {
        runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/updates/latest")))));
    } catch (const AppError&) {
        answered = false;
    }
    ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    return answered;
}

// A request as above whose late answer, if any, the server then writes (to nobody).
bool requestAndLetGo(DevServerFixture& server, Outcome outcome) {
    HeldAnswer late;
    const bool answered = request(server, outcome, late);
    late.release(server);
    return answered;
}
} // namespace

Q_DECLARE_METATYPE(QList<Outcome>)

// Where the system cannot say whether the network is up, the account server's answers say it.
class ServerAnswerMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        ServerReachability::instance().endRun();
        ServerReachability::instance().recordAnswer();
    }
    void cleanup() {
        ServerReachability::instance().endRun();
        server.faults().clear();
    }

    void theLastOutcomeDecides_data() {
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::addColumn<bool>("online");
        QTest::newRow("an answer") << QList<Outcome>{Outcome::answered} << true;
        QTest::newRow("a server failure is an answer") << QList<Outcome>{Outcome::serverFailure} << true;
        QTest::newRow("out of time") << QList<Outcome>{Outcome::timedOut} << false;
        QTest::newRow("an answer after") << QList<Outcome>{Outcome::timedOut, Outcome::serverFailure} << true;
    }

    void theLastOutcomeDecides() {
        QFETCH(QList<Outcome>, outcomes);
        QFETCH(bool, online);
        ServerAnswerMonitor monitor;
        QSignalSpy reported(&monitor, &ConnectivityMonitor::reported);
        for (const Outcome outcome : outcomes) {
            requestAndLetGo(server, outcome);
        }
        QCOMPARE(monitor.isConnected(), online);
        if (!reported.isEmpty()) {
            QCOMPARE(reported.last().first().toBool(), online);
        }
    }

    void aRefusedConnectionTurnsItOffline() {
        ServerAnswerMonitor monitor;
        const QString closed = closedOrigin();
        bool refused = false;
        try {
            runTask(ApiClient::send(ApiRequest::get(closed + QStringLiteral("/api/v1/updates/latest"))));
        } catch (const TransportError&) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(!monitor.isConnected());
    }

    // While the server does not answer, or fails what it answers (5xx), it is asked again every probe
    // interval until it answers without a failure. A failure is an answer: it never turns it offline.
    void itAsksUntilTheServerServes_data() {
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::newRow("no answer") << QList<Outcome>{Outcome::timedOut};
        QTest::newRow("a server failure") << QList<Outcome>{Outcome::serverFailure};
    }

    void itAsksUntilTheServerServes() {
        QFETCH(QList<Outcome>, outcomes);
        const bool failed = outcomes.first() == Outcome::serverFailure;
        const ServerReachability& reachability = ServerReachability::instance();
        ServerAnswerMonitor monitor;
        monitor.setProbeInterval(std::chrono::milliseconds(50));
        QSignalSpy reported(&monitor, &ConnectivityMonitor::reported);
        QSignalSpy failing(&reachability, &ServerReachability::failingChanged);
        // Unanswered: the probes meanwhile get no answer either, until the server comes back.
        HeldAnswer late;
        request(server, outcomes.first(), late);
        QCOMPARE(monitor.isConnected(), failed);
        QCOMPARE(reachability.serverFailing(), failed);
        server.clearRequests();
        if (failed) {
            // Its answers to the probe fail too: it keeps asking.
            QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() >= 2, 3000);
            QVERIFY(reachability.serverFailing());
        }
        server.faults().clear();
        late.release(server);
        QTRY_VERIFY_WITH_TIMEOUT(reachability.lastAnswered() && !reachability.serverFailing(), 3000);
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(monitor.isConnected());
        if (failed) {
            QVERIFY(reported.isEmpty());
            QCOMPARE(failing.size(), 2);
            QCOMPARE(failing.last().first().toBool(), false);
        } else {
            QCOMPARE(reported.last().first().toBool(), true);
        }
        // It asks no more.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        server.finishReceived();
        server.clearRequests();
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
    }

    void aRunGivesUpAfterThreeUnansweredRequests_data() {
        QTest::addColumn<QList<Outcome>>("before");
        QTest::addColumn<bool>("sent");
        QTest::newRow("two") << QList<Outcome>{Outcome::timedOut, Outcome::timedOut} << true;
        QTest::newRow("three") << QList<Outcome>{Outcome::timedOut, Outcome::timedOut, Outcome::timedOut}
                               << false;
        QTest::newRow("server failures do not count")
            << QList<Outcome>{Outcome::serverFailure, Outcome::serverFailure, Outcome::serverFailure} << true;
        QTest::newRow("an answer breaks the row")
            << QList<Outcome>{Outcome::timedOut, Outcome::timedOut, Outcome::serverFailure, Outcome::timedOut}
            << true;
    }

    void aRunGivesUpAfterThreeUnansweredRequests() {
        QFETCH(QList<Outcome>, before);
        QFETCH(bool, sent);
        ServerReachability::instance().startRun();
        for (const Outcome outcome : before) {
            requestAndLetGo(server, outcome);
        }
        server.faults().clear();
        server.clearRequests();
        QCOMPARE(requestAndLetGo(server, Outcome::answered), sent);
        QCOMPARE(server.requests().size(), sent ? 1 : 0);
        // Outside the run every request goes out again.
        ServerReachability::instance().endRun();
        QVERIFY(requestAndLetGo(server, Outcome::answered));
    }

private:
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(ServerAnswerMonitorTest)
#include "server_answer_monitor_test.moc"
