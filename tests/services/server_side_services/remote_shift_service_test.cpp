/*
 * Calls the shift and cash clients against the server of the fixture, and checks the bodies sent,
 * the values read back and the text of each failure. One owner account, made before the first
 * test, is used throughout. Two tests expect exactly one shift or one cash entry in the list, so a
 * test added here that leaves such a row for this owner would break them. Requests are not cleared
 * between tests, so the last one must be looked at right after the call it belongs to.
 */
#include "core/network/api_client.h"
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_cash_transaction_service.h"
#include "services/server_side_services/remote_shift_service.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

// The till's cash-register clients: shifts and cash in and out.
class RemoteShiftServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and the id and token it stores are used by all of them.
    void initTestCase() {
        owner = server.createAccount(QStringLiteral("shifts@shop.test"), QStringLiteral("secret1"));
    }
    // The time limit is shared through ApiClient, so the 200 ms of the slow delete would stay in
    // force without this reset.
    void init() {
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    // Opens a shift, closes it with the id from the open and then looks it up in the history, so
    // each step needs the one before.
    void openCloseAndHistory() {
        const QJsonObject opened = runTask(RemoteShiftService::openShift(1500, owner.token));
        const qint64 id = opened.value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(QJsonDocument::fromJson(server.requests().last().body)
                     .object()
                     .value(QStringLiteral("cashInHand"))
                     .toDouble(),
                 1500.0);
        // The closing cash is the opening cash plus the cash sales: 1500 + 300 = 1800.
        runTask(RemoteShiftService::closeShift(id, 1800, 300, owner.token));
        const QJsonObject closeBody = QJsonDocument::fromJson(server.requests().last().body).object();
        QCOMPARE(closeBody.value(QStringLiteral("shiftId")).toInteger(), id);
        QCOMPARE(closeBody.value(QStringLiteral("closingCash")).toDouble(), 1800.0);
        QCOMPARE(closeBody.value(QStringLiteral("cashSales")).toDouble(), 300.0);

        const QList<ShiftModel> history = runTask(RemoteShiftService::getShiftHistory(owner.token));
        // The one shift is the one opened above; the only other open, in failures(), is answered
        // 500.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().serverId, id);
        QCOMPARE(history.first().status, QStringLiteral("closed"));
        QCOMPARE(history.first().userId, owner.id);
        // Closing must also have set the end time, not just the status.
        QVERIFY(history.first().endTime);
        QCOMPARE(history.first().startTime.timeSpec(), Qt::LocalTime); // the server's UTC time, made local
        QCOMPARE(server.requests().last().header("Content-Type"), QByteArray("application/json"));

        // No shift has this id, so the close raises, unlike the repeated close below.
        QCOMPARE(failureOf(RemoteShiftService::closeShift(id + 1000, 0, 0, owner.token)),
                 QStringLiteral("Failed to close shift"));
        // Closed there already: the close it needs has happened.
        QVERIFY(runTask(RemoteShiftService::closeShift(id, 1, 1, owner.token))
                    .value(QStringLiteral("success"))
                    .toBool());
    }

    void failures() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/shifts/open"), fault(500));
        QCOMPARE(failureOf(RemoteShiftService::openShift(10, owner.token)),
                 QStringLiteral("Failed to open shift"));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/shifts/history"), fault(403));
        QCOMPARE(failureOf(RemoteShiftService::getShiftHistory(owner.token)),
                 QStringLiteral("Failed to fetch shift history"));
        // One entry that cannot be read fails the whole history.
        server.faults().set(
            QStringLiteral("GET"), QStringLiteral("/shifts/history"),
            fault(
                200,
                R"([{"user_id": 1, "start_time": "2026-01-01T09:00:00Z", "created_at": "2026-01-01T09:00:00Z",
                                            "status": "closed"}, {"user_id": 1, "start_time": "2026-01-01T09:00:00Z",
                                            "created_at": "2026-01-01T09:00:00Z"}])"));
        // The first entry is complete and the second differs only in having no status. The
        // readable one must not be returned alone, since the history would then look complete.
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteShiftService::getShiftHistory(owner.token)));
    }

    // Creates one cash entry, lists it and deletes it twice, then checks the texts of a failed
    // create and a failed list.
    void cashEntries() {
        const QJsonObject created = runTask(RemoteCashTransactionService::createCashTransaction(
            QStringLiteral("cash_in"), Money::fromDouble(250.5), std::nullopt, owner.token));
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().last().body).object();
        // A note that is not given still has its key in the body, with null as its value.
        QVERIFY(sent.contains(QStringLiteral("note")) && sent.value(QStringLiteral("note")).isNull());
        const QJsonArray all = runTask(RemoteCashTransactionService::getCashTransactions(owner.token));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().toObject().value(QStringLiteral("amount")).toDouble(), 250.5);

        QVERIFY(runTask(RemoteCashTransactionService::deleteCashTransaction(id, owner.token)));
        // The entry is gone by now, which is reported as false and not as an error.
        QVERIFY(!runTask(RemoteCashTransactionService::deleteCashTransaction(id, owner.token)));

        QCOMPARE(failureOf(RemoteCashTransactionService::createCashTransaction(QString(), Money::fromWhole(1),
                                                                               std::nullopt, owner.token)),
                 QStringLiteral("Failed to create cash transaction"));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), fault(500));
        QCOMPARE(failureOf(RemoteCashTransactionService::getCashTransactions(owner.token)),
                 QStringLiteral("Failed to fetch cash transactions"));
    }

    // A time-out during a delete comes back as false, so the caller needs no handler but cannot
    // tell it from an entry that was not there.
    void cashDeleteNeverRaises() {
        HeldAnswer slow;
        // The route is given with its placeholder {id}, so it also matches the delete of entry 1,
        // which need not exist.
        server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/finance/cash/{id}"), slow.on());
        ApiClient::setTimeLimit(std::chrono::milliseconds(200));
        QVERIFY(!runTask(RemoteCashTransactionService::deleteCashTransaction(1, owner.token)));
    }

private:
    // The order of declaration makes env start before the server and end after it.
    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn owner;
};

// Needs no GUI, so the tests run with a QCoreApplication.
QTEST_GUILESS_MAIN(RemoteShiftServiceTest)
#include "remote_shift_service_test.moc"
