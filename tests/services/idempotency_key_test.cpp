/*
 * Checks that the key made for a row depends on its table, id, creation time and installation, and
 * that a create sent again to the server is stored once. The first tests call IdempotencyKey
 * directly. The replay test goes through the remote services to the server of DevServerFixture,
 * with create and listed as coroutines that runTask runs to their end. Since the installation id
 * lives in the database file, resetting the database changes the keys, so nothing may reset it
 * between a create and its repeats.
 */
#include "core/network/api_client.h"
#include "core/shell/app_error.h"
#include "models/customer.h"
#include "models/sim.h"
#include "services/database/database_service.h"
#include "services/idempotency_key.h"
#include "services/server_side_services/remote_cash_transaction_service.h"
#include "services/server_side_services/remote_customer_service.h"
#include "services/server_side_services/remote_service_module_service.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

// The key that makes a create's repeats harmless: the same for one row, different for any other.
class IdempotencyKeyTest : public QObject {
    Q_OBJECT

private slots:
    // A check that fails in the replay test returns before its own clear, so faults are cleared
    // here as well. The database is left alone.
    void init() { server.faults().clear(); }

    // Each data row is compared with the key of one fixed row: orders, id 7, 2026-01-02 at 10:00.
    void oneKeyPerRow_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<QString>("createdOn");
        QTest::addColumn<bool>("sameKey");
        QTest::newRow("the same row") << "orders" << 7LL << "2026-01-02T10:00:00.000" << true;
        // The same moment with and without milliseconds must give one key, so the text of the time
        // cannot go into the key as it stands.
        QTest::newRow("its time written another way") << "orders" << 7LL << "2026-01-02T10:00:00" << true;
        QTest::newRow("another id") << "orders" << 8LL << "2026-01-02T10:00:00.000" << false;
        QTest::newRow("another table") << "cash_transactions" << 7LL << "2026-01-02T10:00:00.000" << false;
        // After a wipe the ids start over, so a new order can be number 7 again; only its creation
        // time tells it from the old one.
        QTest::newRow("the id again after a wipe") << "orders" << 7LL << "2026-01-03T09:00:00.000" << false;
    }

    void oneKeyPerRow() {
        QFETCH(QString, table);
        QFETCH(qlonglong, id);
        QFETCH(QString, createdOn);
        QFETCH(bool, sameKey);
        const QString first =
            IdempotencyKey::forRow(QStringLiteral("orders"), 7, QStringLiteral("2026-01-02T10:00:00.000"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(IdempotencyKey::forRow(table, id, createdOn) == first, sameKey);
    }

    // A missing id and an id of 0 both count as not stored. The empty text means there is no key,
    // which is why the test above also checks that a stored row's key is not empty.
    void aRowNeverStoredHasNoKey() {
        QVERIFY(IdempotencyKey::forRow(QStringLiteral("orders"), std::nullopt, QStringLiteral("2026-01-02"))
                    .isEmpty());
        QVERIFY(IdempotencyKey::forRow(QStringLiteral("orders"), 0, QStringLiteral("2026-01-02")).isEmpty());
    }

    void eachInstallationKeysItsOwnRows() {
        const QString here = IdempotencyKey::installationId();
        // A second call has to give back the id of the first, not make a new one.
        QCOMPARE(IdempotencyKey::installationId(), here);
        const QString key =
            IdempotencyKey::forRow(QStringLiteral("sims"), 1, QStringLiteral("2026-01-02T10:00:00.000"));
        // The id lives in the database file: a reopened file keeps it, another file has its own.
        DatabaseService::instance().closeDatabase();
        QCOMPARE(IdempotencyKey::installationId(), here);
        env.resetDatabase();
        QVERIFY(IdempotencyKey::installationId() != here);
        // Table, id and time are the same as before, so only the new installation id can have
        // changed the key.
        QVERIFY(IdempotencyKey::forRow(QStringLiteral("sims"), 1,
                                       QStringLiteral("2026-01-02T10:00:00.000")) != key);
    }

    // A create whose answer was lost after the server's write, sent again: stored once.
    void aCreateSentAgainIsStoredOnce_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("cash entry") << QStringLiteral("cash");
        QTest::newRow("customer") << QStringLiteral("customer");
        QTest::newRow("SIM") << QStringLiteral("sim");
    }

    void aCreateSentAgainIsStoredOnce() {
        QFETCH(QString, family);
        // Each family gets an account of its own, so the count at the end sees only what this data
        // row created.
        const auto account =
            server.createAccount(family + QStringLiteral("@replay.test"), QStringLiteral("secret1"));
        DevFault drop;
        drop.dropAfterWrite = true;
        // The fault matches a POST to any path. It is set once the account exists and lifted
        // before the repeats, so the first create is the one that loses its answer.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("*"), drop);
        bool lost = false;
        try {
            runTask(create(family, account.token));
        } catch (const TransportError&) {
            lost = true;
        }
        // Without a lost answer the creates below would not be repeats of an unanswered one, and
        // the test would prove nothing about that case.
        QVERIFY(lost);
        server.faults().clear();
        // This is the second send but the first answered. The third must give the same id, and the
        // list must hold one entry after all three.
        const qint64 id = runTask(create(family, account.token));
        QVERIFY(id > 0);
        QCOMPARE(runTask(create(family, account.token)), id);
        QCOMPARE(runTask(listed(family, account.token)), 1);
    }

private:
    // Sends the same create on every call: id 3 and the same creation time, so that repeats are
    // recognised. The cash entry is given its key directly, while the customer and the SIM carry
    // the id and time in their models. The parameters are taken by value because a coroutine may
    // outlive the caller's arguments.
    static QCoro::Task<qint64> create(QString family, QString token) {
        QJsonObject answer;
        if (family == QLatin1String("cash")) {
            const QString key = IdempotencyKey::forRow(QStringLiteral("cash_transactions"), 3,
                                                       QStringLiteral("2026-01-02T10:00:00.000"));
            const std::optional<QString> note = QStringLiteral("float");
            answer = co_await RemoteCashTransactionService::createCashTransaction(
                QStringLiteral("in"), Money::fromWhole(100), note, token, key);
        } else if (family == QLatin1String("customer")) {
            Customer customer;
            customer.id = 3;
            customer.firstName = QStringLiteral("Asha");
            customer.email = QStringLiteral("asha@shop.test");
            customer.createdOn = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
            answer = co_await RemoteCustomerService::createCustomer(customer, token);
        } else {
            Sim sim;
            sim.id = 3;
            sim.name = QStringLiteral("Jazz 1");
            sim.createdOn = QStringLiteral("2026-01-02T10:00:00.000");
            answer = co_await RemoteServiceModuleService::createSim(sim, token);
        }
        // An answer without an id gives 0, which the caller's check for a positive id catches.
        co_return answer.value(QStringLiteral("id")).toInteger();
    }

    // Counts what the server now holds for the account, asking the service of the same family that
    // create used.
    static QCoro::Task<int> listed(QString family, QString token) {
        if (family == QLatin1String("cash")) {
            co_return static_cast<int>(
                (co_await RemoteCashTransactionService::getCashTransactions(token)).size());
        }
        if (family == QLatin1String("customer")) {
            co_return static_cast<int>((co_await RemoteCustomerService::getCustomers(token)).size());
        }
        co_return static_cast<int>((co_await RemoteServiceModuleService::getSims(token)).size());
    }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the server starts and until it is gone.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(IdempotencyKeyTest)
#include "idempotency_key_test.moc"
