/*
 * Checks the order service against a development server, above all when a refused request must
 * also end the user's session. The tests install recordForcedLogout as the session manager's hook
 * and compare what it collected with what they expect. A refusal with status 401 and a known code
 * in a JSON object reaches the hook for list and create, and the call still fails with its usual
 * text. Other refusals, and any failed delete, must leave the hook untouched. Each test or data
 * row makes its own account, since several of them spoil the token they use.
 */
#include "core/shell/app_error.h"
#include "core/security/session_manager.h"
#include "services/server_side_services/remote_order_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// Lives outside the test class because the hook is a free function and has no test object to write
// to.
QStringList forcedLogouts;

// The message is taken by value, so the coroutine owns its copy for as long as it runs. Without
// co_return this would not be a coroutine and could not return a task.
QCoro::Task<void> recordForcedLogout(QString message, bool /*accountRefused*/) {
    forcedLogouts.append(message);
    co_return;
}

// Shaped like an order not yet sent: it has a local id, a null serverId and isSynced 0. Only the
// number varies, and it is what lets the server recognise a repeated push.
QJsonObject orderBody(const QString& number) {
    return QJsonObject{{QStringLiteral("id"), 4},
                       {QStringLiteral("serverId"), QJsonValue::Null},
                       {QStringLiteral("orderNumber"), number},
                       {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productId"), 1}}}},
                       {QStringLiteral("totalAmount"), 250.0},
                       {QStringLiteral("paymentMethod"), QStringLiteral("Cash")},
                       {QStringLiteral("createdOn"), QStringLiteral("2026-06-01T10:00:00.000")},
                       {QStringLiteral("isSynced"), 0}};
}
} // namespace

class RemoteOrderServiceTest : public QObject {
    Q_OBJECT

private slots:
    // The session manager is one object for the whole process, so cleanupTestCase takes the hook
    // out again when the tests are done.
    void initTestCase() { SessionManager::instance().setForcedLogout(&recordForcedLogout); }
    void cleanupTestCase() { SessionManager::instance().setForcedLogout({}); }
    // Qt Test calls this before each data row too, so the hook's list holds only what the current
    // row caused.
    void init() {
        server.faults().clear();
        forcedLogouts.clear();
    }

    void createListAndDelete() {
        const auto owner =
            server.createAccount(QStringLiteral("orders@shop.test"), QStringLiteral("secret1"));
        const QJsonObject created =
            runTask(RemoteOrderService::createOrder(orderBody(QStringLiteral("ORD-1")), owner.token));
        QCOMPARE(created.value(QStringLiteral("success")).toBool(), true);
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        // A repeated push of the same order answers the order already stored.
        QCOMPARE(runTask(RemoteOrderService::createOrder(orderBody(QStringLiteral("ORD-1")), owner.token))
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 id);
        // Two creates were sent under a fresh account, so a size of 1 shows that the second stored
        // nothing.
        const QJsonArray all = runTask(RemoteOrderService::getOrders(owner.token));
        QCOMPARE(all.size(), 1);
        // The lines come back as JSON text, as the order reader expects them.
        QVERIFY(all.first().toObject().value(QStringLiteral("items")).isString());
        QVERIFY(runTask(RemoteOrderService::deleteOrder(id, owner.token)));
        QCOMPARE(failureOf(RemoteOrderService::deleteOrder(id, owner.token)),
                 QStringLiteral("Failed to delete order"));
        // Deleting a missing order is an ordinary failure and must not log the user out.
        QVERIFY(forcedLogouts.isEmpty());
    }

    // A refused list or create is shown to the session manager before the operation fails.
    void refusedSessionsAreHandedOver_data() {
        // The two flags span four cases. The failure text follows from the operation, while the
        // warning follows from the reason for the refusal.
        QTest::addColumn<bool>("superseded"); // else locked
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::newRow("list, other device") << true << false << QStringLiteral("Failed to fetch orders")
                                            << QString::fromUtf8(SessionManager::supersededMessage);
        QTest::newRow("create, other device") << true << true << QStringLiteral("Failed to create order")
                                              << QString::fromUtf8(SessionManager::supersededMessage);
        QTest::newRow("list, locked") << false << false << QStringLiteral("Failed to fetch orders")
                                      << QString::fromUtf8(SessionManager::lockedMessage);
        QTest::newRow("create, locked") << false << true << QStringLiteral("Failed to create order")
                                        << QString::fromUtf8(SessionManager::lockedMessage);
    }

    void refusedSessionsAreHandedOver() {
        QFETCH(bool, superseded);
        QFETCH(bool, create);
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        // Static because the function runs once per row while the server keeps its accounts: the
        // rows use refused1 to refused4, and none meets an account already superseded or locked.
        static int accounts = 0;
        const auto user = server.createAccount(QStringLiteral("refused%1@shop.test").arg(++accounts),
                                               QStringLiteral("secret1"));
        // The token was good when it was issued; the change must be in the server's store before
        // the request below, or that request would succeed.
        server.inServer([&](DevAccountServer& dev) {
            if (superseded) {
                dev.store().supersedeToken(user.token);
            } else {
                dev.store().setActive(user.id, false);
            }
        });
        const QString message =
            create ? failureOf(RemoteOrderService::createOrder(orderBody(QStringLiteral("R")), user.token))
                   : failureOf(RemoteOrderService::getOrders(user.token));
        QCOMPARE(message, failure);
        // Compares the whole list, so the hook must have been called exactly once and with the
        // right warning.
        QCOMPARE(forcedLogouts, QStringList{warning});
    }

    // Each row lacks one thing the handover needs: readable JSON, a known code, an object as the
    // body, or the status 401.
    void otherRefusalsLeaveTheSessionAlone_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("401 not JSON") << 401 << QByteArray("<html>nope</html>");
        QTest::newRow("401 other code") << 401 << QByteArray(R"({"code": "TOKEN_EXPIRED"})");
        QTest::newRow("401 list body") << 401 << QByteArray(R"(["SESSION_SUPERSEDED"])");
        QTest::newRow("500 with the code") << 500 << QByteArray(R"({"code": "SESSION_SUPERSEDED"})");
    }

    void otherRefusalsLeaveTheSessionAlone() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const auto owner =
            server.createAccount(QStringLiteral("alone%1@shop.test").arg(status) +
                                     QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')),
                                 QStringLiteral("secret1"));
        // The token itself stays valid, so the refusal comes from the planted answer alone.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/orders"), fault(status, body));
        QCOMPARE(failureOf(RemoteOrderService::getOrders(owner.token)),
                 QStringLiteral("Failed to fetch orders"));
        QVERIFY(forcedLogouts.isEmpty());
    }

    // The token is superseded just as in the list and create cases, yet a delete reports only its
    // own failure and does not call the hook.
    void deleteDoesNotCheckTheSession() {
        const auto owner =
            server.createAccount(QStringLiteral("delete@shop.test"), QStringLiteral("secret1"));
        server.inServer([&](DevAccountServer& dev) { dev.store().supersedeToken(owner.token); });
        QCOMPARE(failureOf(RemoteOrderService::deleteOrder(1, owner.token)),
                 QStringLiteral("Failed to delete order"));
        QVERIFY(forcedLogouts.isEmpty());
    }

private:
    // Built before the server and destroyed after it, as members follow their order of
    // declaration.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(RemoteOrderServiceTest)
#include "remote_order_service_test.moc"
