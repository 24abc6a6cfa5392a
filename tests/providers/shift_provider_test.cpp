#include "core/security/token_store.h"
#include "providers/shift_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "services/server_side_services/remote_shift_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shift_sales.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

LocalShiftService& shiftRows() {
    return LocalShiftService::instance();
}

int shiftPosts(const QList<DevRecordedRequest>& requests, const QString& path) {
    int count = 0;
    for (const DevRecordedRequest& request : requests) {
        if (request.method == QLatin1String("POST") && request.path.endsWith(path)) {
            ++count;
        }
    }
    return count;
}

void drawerMove(const QString& type, double amount) {
    CashTransaction entry;
    entry.type = type;
    entry.amount = Money::fromDouble(amount);
    entry.createdOn = QDateTime::currentDateTime();
    LocalCashTransactionService::instance().addTransaction(entry);
}

} // namespace

// The cash-register shifts: opening, the expected drawer, closing with the counted cash, and the
// push of shifts to the development server, here or later.
class ShiftProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn account;
    const qint64 cashier = 1;

    QJsonArray serverShifts() {
        QJsonArray list;
        server.inServer([this, &list](DevAccountServer& dev) { list = dev.store().list(account.id, QStringLiteral("shifts")); });
        return list;
    }

    void attach(ShiftProvider& provider) {
        provider.init();
        provider.setUserIdSource([this] { return std::optional<qint64>(cashier); });
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        OrderService::instance().init();
        server.faults().clear();
        server.clearRequests();
        monitor->setConnected(true);
        static int round = 0;
        account = server.createAccount(QStringLiteral("shift%1@shop.test").arg(++round), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
    }

    // The opening cash: none below 0, and none a till never holds (a label's figure that reached the
    // field): refused with why, nothing stored. The refusal the dialogs ask for first is the same.
    void openingCash_data() {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("some cash") << "1000.50" << "";
        QTest::newRow("an empty drawer") << "0" << "";
        QTest::newRow("the most a till takes") << "9999999.99" << "";
        QTest::newRow("negative") << "-0.01" << "Invalid amount";
        QTest::newRow("ten million")
            << "10000000" << "Rs 10000000.00 is not taken: the till takes amounts below Rs 10000000.00";
        QTest::newRow("an EAN-13 label")
            << "8961234953000" << "Rs 8961234953000.00 is not taken: the till takes amounts below Rs 10000000.00";
    }

    void openingCash() {
        QFETCH(QString, cash);
        QFETCH(QString, refusal);
        monitor->setConnected(false);
        ShiftProvider provider;
        attach(provider);
        const bool started = refusal.isEmpty();
        QCOMPARE(runTask(provider.startShift(cashier, QStringLiteral("Ali"), *Money::parse(cash))), started);
        QCOMPARE(provider.activeShift().has_value(), started);
        QCOMPARE(shiftRows().getActiveShift(cashier).has_value(), started);
        QCOMPARE(provider.error().value_or(QString()), refusal);
        QCOMPARE(ShiftProvider::cashRefusal(*Money::parse(cash)).value_or(QString()), refusal);
    }

    // The counted cash of a close, likewise: a count the till never holds closes nothing, and is the
    // refusal the dialogs ask for first.
    void countedCash_data() {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<bool>("closed");
        QTest::newRow("the most a till takes") << "9999999.99" << true;
        QTest::newRow("ten million") << "10000000" << false;
        QTest::newRow("an EAN-13 label") << "8961234953000" << false;
    }

    void countedCash() {
        QFETCH(QString, counted);
        QFETCH(bool, closed);
        monitor->setConnected(false);
        ShiftProvider provider;
        attach(provider);
        QVERIFY(runTask(provider.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(500))));
        const qint64 id = *provider.activeShift()->id;
        QCOMPARE(runTask(provider.closeShift(*Money::parse(counted))), closed);
        const ShiftModel stored = *shiftRows().getShiftById(id);
        QCOMPARE(stored.status, closed ? QStringLiteral("closed") : QStringLiteral("active"));
        QCOMPARE(stored.closingCash.has_value(), closed);
        QCOMPARE(provider.activeShift().has_value(), !closed);
        QCOMPARE(provider.error().has_value(), !closed);
        QCOMPARE(ShiftProvider::cashRefusal(*Money::parse(counted)), provider.error());
    }

    // The drawer should hold the opening cash, the cash sales and the cash put in, less the cash
    // taken out; the close stores what was counted, and the difference is the variance.
    void expectedDrawerAndTheClose() {
        monitor->setConnected(false);
        ShiftProvider provider;
        attach(provider);
        QVERIFY(runTask(provider.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(1000))));
        sellInShift(cashier, 450, QStringLiteral("Cash"));
        sellInShift(cashier, 300, QStringLiteral("Card"));
        sellInShift(cashier + 1, 999, QStringLiteral("Cash")); // another cashier's
        drawerMove(QStringLiteral("cash_in"), 200);
        drawerMove(QStringLiteral("cash_out"), 75.5);
        provider.refreshSummary();
        QCOMPARE(provider.expectedCash(), *Money::parse(QStringLiteral("1574.50")));
        QCOMPARE(provider.shiftSummary().totalOrders, 2);

        // A provider made later computes the summary when it finds the open shift.
        ShiftProvider later;
        attach(later);
        later.checkActiveShift(cashier);
        QCOMPARE(later.expectedCash(), *Money::parse(QStringLiteral("1574.50")));

        const qint64 id = *provider.activeShift()->id;
        QVERIFY(runTask(provider.closeShift(*Money::parse(QStringLiteral("1570")))));
        QVERIFY(!provider.activeShift());
        const ShiftModel closed = *shiftRows().getShiftById(id);
        QCOMPARE(closed.status, QStringLiteral("closed"));
        QCOMPARE(closed.closingCash, std::optional<Money>(Money::fromWhole(1570)));
        QCOMPARE(closed.totalSales, Money::fromWhole(750));
        QVERIFY(!runTask(provider.closeShift())); // nothing open any more
    }

    // How a shift reaches the server, depending on the answer to its opening and on whether it was
    // closed before the computer came online.
    void shiftSyncRules_data() {
        QTest::addColumn<bool>("closedOffline");
        QTest::addColumn<int>("openStatus");  // 0: the server answers itself
        QTest::addColumn<QByteArray>("openBody");
        QTest::addColumn<QString>("serverStatus"); // empty: the server has no shift
        QTest::addColumn<bool>("synced");

        QTest::newRow("opened") << false << 0 << QByteArray() << "active" << true;
        QTest::newRow("opened and closed offline") << true << 0 << QByteArray() << "closed" << true;
        QTest::newRow("answer without an id") << false << 200 << QByteArray(R"({"success": true})") << "" << false;
        QTest::newRow("closed, answer without an id")
            << true << 200 << QByteArray(R"({"success": true})") << "" << false;
        QTest::newRow("server error") << false << 500 << QByteArray() << "" << false;
    }

    void shiftSyncRules() {
        QFETCH(bool, closedOffline);
        QFETCH(int, openStatus);
        QFETCH(QByteArray, openBody);
        QFETCH(QString, serverStatus);
        QFETCH(bool, synced);
        if (openStatus != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/shifts/open"), fault(openStatus, openBody));
        }
        monitor->setConnected(false);
        ShiftProvider provider;
        attach(provider);
        QVERIFY(runTask(provider.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(500))));
        const qint64 id = *provider.activeShift()->id;
        if (closedOffline) {
            QVERIFY(runTask(provider.closeShift(*Money::parse(QStringLiteral("612.25")))));
        }
        QCOMPARE(shiftPosts(server.requests(), QStringLiteral("/shifts/open")), 0);

        monitor->setConnected(true);
        runTask(provider.syncUnsyncedShifts());
        const ShiftModel stored = *shiftRows().getShiftById(id);
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        const QJsonArray there = serverShifts();
        if (serverStatus.isEmpty()) {
            QVERIFY(there.isEmpty());
            QVERIFY(!stored.serverId);
            return;
        }
        QCOMPARE(there.size(), 1);
        const QJsonObject shift = there.first().toObject();
        QCOMPARE(shift.value("status").toString(), serverStatus);
        QCOMPARE(*stored.serverId, shift.value("id").toInteger());
        if (closedOffline) {
            QCOMPARE(shift.value("closing_cash").toDouble(), 612.25);
        }
    }

    // A close without a count (the logout's) stores none; the server is sent the expected cash with
    // the word that nothing was counted, and its history (which a first run or a restore takes)
    // gives the shift back as not counted.
    void aCloseWithoutACount_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline, sent later") << false;
    }

    void aCloseWithoutACount() {
        QFETCH(bool, online);
        monitor->setConnected(online);
        ShiftProvider provider;
        attach(provider);
        QVERIFY(runTask(provider.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(500))));
        const qint64 id = *provider.activeShift()->id;
        sellInShift(cashier, 120, QStringLiteral("Cash"));
        QVERIFY(runTask(provider.closeShift()));
        QVERIFY(!shiftRows().getShiftById(id)->closingCash);

        monitor->setConnected(true);
        QTRY_VERIFY_WITH_TIMEOUT(!provider.isPushing(), 20000);
        runTask(provider.syncUnsyncedShifts());
        const ShiftModel stored = *shiftRows().getShiftById(id);
        QCOMPARE(stored.isSynced, 1);
        QVERIFY(!stored.closingCash);
        const QJsonArray there = serverShifts();
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value("status").toString(), QStringLiteral("closed"));
        QCOMPARE(there.first().toObject().value("closing_cash").toDouble(), 620.0);
        QCOMPARE(there.first().toObject().value("cash_counted"), QJsonValue(false));
        const QList<ShiftModel> history = runTask(RemoteShiftService::getShiftHistory(account.token));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().serverId, stored.serverId);
        QVERIFY(!history.first().closingCash);
    }

    // Only the signed-in user's shifts are sent, and an older shift never opened on the server waits
    // while a newer one of the user is open there (opening the older would close the newer).
    void whatThePushLeavesAlone() {
        ShiftProvider provider;
        attach(provider);
        QVERIFY(runTask(provider.startShift(cashier, QStringLiteral("Ali"), Money::fromWhole(100))));
        QTRY_VERIFY_WITH_TIMEOUT(!provider.isPushing(), 20000);
        QVERIFY(provider.activeShift()->serverId);

        ShiftModel other;
        other.userId = cashier + 1;
        other.userName = QStringLiteral("Sara");
        other.cashInHand = Money::fromWhole(10);
        other.startTime = QDateTime::currentDateTime().addSecs(-7200);
        other.createdOn = other.startTime;
        other.status = QStringLiteral("active");
        const qint64 otherId = shiftRows().startShift(other);
        ShiftModel older = other;
        older.userId = cashier;
        older.userName = QStringLiteral("Ali");
        const qint64 olderId = shiftRows().startShift(older);

        runTask(provider.syncUnsyncedShifts());
        QCOMPARE(shiftPosts(server.requests(), QStringLiteral("/shifts/open")), 1);
        const QJsonArray there = serverShifts();
        QCOMPARE(there.size(), 1);
        QCOMPARE(there.first().toObject().value("status").toString(), QStringLiteral("active"));
        QCOMPARE(*provider.activeShift()->serverId, there.first().toObject().value("id").toInteger());
        QVERIFY(!shiftRows().getShiftById(olderId)->serverId);
        QVERIFY(!shiftRows().getShiftById(otherId)->serverId);
    }
};

QTEST_GUILESS_MAIN(ShiftProviderTest)
#include "shift_provider_test.moc"
