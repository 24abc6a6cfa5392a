#include "core/security/token_store.h"
#include "providers/cash_transaction_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/server_side_services/remote_cash_transaction_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

CashTransaction cashEntry(const char* type, double amount, const QString& note = {}) {
    CashTransaction entry;
    entry.type = QString::fromLatin1(type);
    entry.amount = Money::fromDouble(amount);
    entry.note = note;
    entry.createdOn = QDateTime::currentDateTime();
    return entry;
}

QCoro::Task<void> twoPushesAtOnce(CashTransactionProvider& first, CashTransactionProvider& second) {
    QCoro::Task<void> one = first.syncUnsynced();
    QCoro::Task<void> two = second.syncUnsynced();
    co_await std::move(one);
    co_await std::move(two);
}

} // namespace

class CashTransactionProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
        LocalCashTransactionService::instance().init();
    }

    // Offline the entry is stored unsent and shown; the next push sends each entry once, even when
    // two pushes are asked for at the same time, and stores the server's ids.
    void overlappingPushesSendEachEntryOnce() {
        monitor->setConnected(false);
        CashTransactionProvider cash;
        QVERIFY(runTask(cash.add(cashEntry(CashTransactionProvider::cashIn, 500, QStringLiteral("float")))));
        QVERIFY(runTask(cash.add(cashEntry(CashTransactionProvider::cashOut, 120.5))));
        QCOMPARE(cash.transactions().size(), 2);
        QTRY_VERIFY(!cash.isPushing());
        QCOMPARE(LocalCashTransactionService::instance().getUnsynced().size(), 2);
        QVERIFY(postedEntries().isEmpty());

        monitor->setConnected(true);
        signIn(QStringLiteral("overlap@shop.test"));
        DevFault slow;
        slow.delayMs = 150;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/cash"), slow);
        runTask(twoPushesAtOnce(cash, cash));
        QCOMPARE(postedEntries().size(), 2);
        QVERIFY(LocalCashTransactionService::instance().getUnsynced().isEmpty());
        for (const CashTransaction& entry : LocalCashTransactionService::instance().getAll()) {
            QVERIFY(entry.serverId.has_value());
        }
        const QJsonObject sent = QJsonDocument::fromJson(postedEntries().first().body).object();
        QCOMPARE(sent.value("type").toString(), QStringLiteral("cash_in"));
        QCOMPARE(sent.value("amount").toDouble(), 500.0);
        QCOMPARE(sent.value("note").toString(), QStringLiteral("float"));
    }

    void answersThatLeaveTheEntryUnsent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no id") << 200 << QByteArray(R"({"success": true})");
        QTest::newRow("text id") << 200 << QByteArray(R"({"success": true, "id": "5"})");
        QTest::newRow("refused") << 500 << QByteArray(R"({"success": false})");
    }

    // An answer without an integer "id" leaves the row unsent; it goes again at the next push.
    void answersThatLeaveTheEntryUnsent() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        signIn(QStringLiteral("noid@shop.test"));
        DevFault fault;
        fault.status = status;
        fault.body = body;
        fault.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/cash"), fault);
        monitor->setConnected(false);
        CashTransactionProvider cash;
        QVERIFY(runTask(cash.add(cashEntry(CashTransactionProvider::cashIn, 10))));
        QTRY_VERIFY(!cash.isPushing());
        monitor->setConnected(true);
        runTask(cash.syncUnsynced());
        QCOMPARE(LocalCashTransactionService::instance().getUnsynced().size(), 1);
        runTask(cash.syncUnsynced());
        QVERIFY(LocalCashTransactionService::instance().getUnsynced().isEmpty());
        QCOMPARE(postedEntries().size(), 2);
    }

    // Without a signed-in user and an open shift nothing is recorded.
    void refusedWithoutTheRight() {
        CashTransactionProvider cash;
        cash.setEntryGate([] { return std::optional<QString>(QStringLiteral("Please start a shift first")); });
        QVERIFY(!runTask(cash.add(cashEntry(CashTransactionProvider::cashOut, 50))));
        QCOMPARE(cash.error(), std::optional<QString>(QStringLiteral("Please start a shift first")));
        QVERIFY(LocalCashTransactionService::instance().getAll().isEmpty());
        QVERIFY(postedEntries().isEmpty());
    }

    // An amount the till never holds (a label's figure that reached the field) is no entry: refused
    // with why, nothing stored or sent. The most a till takes is recorded.
    void amountsTheTillTakes_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the most a till takes") << "9999999.99" << "";
        QTest::newRow("ten million") << "10000000"
                                     << "Rs 10000000.00 is not taken: the till takes amounts below Rs 10000000.00";
        QTest::newRow("an EAN-13 label")
            << "8961234953000" << "Rs 8961234953000.00 is not taken: the till takes amounts below Rs 10000000.00";
    }

    void amountsTheTillTakes() {
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        monitor->setConnected(false);
        CashTransactionProvider cash;
        CashTransaction entry = cashEntry(CashTransactionProvider::cashIn, 0);
        entry.amount = *Money::parse(amount);
        QCOMPARE(runTask(cash.add(entry)), refusal.isEmpty());
        QCOMPARE(cash.error().value_or(QString()), refusal);
        QCOMPARE(LocalCashTransactionService::instance().getAll().size(), refusal.isEmpty() ? 1 : 0);
    }

    // Online, the entry is sent by the push that follows its recording, without being waited for.
    void onlineEntryIsSentInTheBackground() {
        signIn(QStringLiteral("online@shop.test"));
        CashTransactionProvider cash;
        QVERIFY(runTask(cash.add(cashEntry(CashTransactionProvider::cashIn, 75, {}))));
        QTRY_VERIFY(LocalCashTransactionService::instance().getUnsynced().isEmpty());
        QTRY_VERIFY(!cash.isPushing());
        QCOMPARE(postedEntries().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(postedEntries().first().body).object().value("note").toString(), QString());
        // The list shows the entry sent once the read after the push is done (it runs on without
        // being waited for either).
        QTRY_COMPARE(cash.transactions().size(), 1);
        QTRY_COMPARE(cash.transactions().first().isSynced, 1);
    }

    // A list already read takes a new entry by its row alone: the entry shows, then its sent badge,
    // and the list is never read whole again for it.
    void aReadListTakesTheEntryByItsRow() {
        signIn(QStringLiteral("read@shop.test"));
        CashTransactionProvider cash;
        runTask(cash.load());
        QVERIFY(cash.syncedRows().loaded());
        QSignalSpy readAgain(&cash.syncedRows(), &SyncedListBase::rowsReplaced);
        QVERIFY(runTask(cash.add(cashEntry(CashTransactionProvider::cashIn, 75))));
        QCOMPARE(cash.transactions().size(), 1);
        QTRY_COMPARE(cash.transactions().first().isSynced, 1);
        QTRY_VERIFY(!cash.isPushing());
        QTRY_VERIFY(!cash.syncedRows().isLoading());
        QCOMPARE(cash.transactions().size(), 1);
        QCOMPARE(readAgain.count(), 0);
    }

    // On an empty table the first load takes the server's entries, stored as sent; a failing list
    // keeps the list empty and says why.
    void firstLoadPullsTheServersEntries() {
        const QString token = signIn(QStringLiteral("pull@shop.test"));
        runTask(RemoteCashTransactionService::createCashTransaction(QStringLiteral("cash_in"),
                                                                    Money::fromWhole(40), QString(), token));
        runTask(RemoteCashTransactionService::createCashTransaction(QStringLiteral("cash_out"),
                                                                    Money::fromWhole(15), QString(), token));
        CashTransactionProvider failing;
        DevFault down;
        down.status = 500;
        down.times = 1;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), down);
        runTask(failing.load());
        QVERIFY(failing.error().has_value());
        QVERIFY(failing.transactions().isEmpty());

        CashTransactionProvider cash;
        server.clearRequests();
        runTask(cash.load());
        QVERIFY(!cash.error());
        QCOMPARE(cash.transactions().size(), 2);
        const QList<CashTransaction> stored = LocalCashTransactionService::instance().getAll();
        QCOMPARE(stored.size(), 2);
        QVERIFY(LocalCashTransactionService::instance().getUnsynced().isEmpty());
        QVERIFY(postedEntries().isEmpty());
    }

private:
    QList<DevRecordedRequest> postedEntries() const {
        QList<DevRecordedRequest> posted;
        for (const DevRecordedRequest& request : server.requests()) {
            if (request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/finance/cash"))) {
                posted.append(request);
            }
        }
        return posted;
    }

    QString signIn(const QString& email) {
        const DevServerFixture::SignedIn owner =
            server.createAccount(QString::number(++accounts) + QLatin1Char('.') + email, QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        return owner.token;
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(CashTransactionProviderTest)
#include "cash_transaction_provider_test.moc"
