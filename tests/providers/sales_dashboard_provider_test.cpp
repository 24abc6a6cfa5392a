/*
 * Runs the dashboard provider against a local database and a development account server, and
 * checks the figures, requests and log lines that come out. Before each run, init() leaves no
 * local orders, a new account and no token. A test then stores orders locally with
 * storeReportOrder or on the server with storeOnServer, sets the token if the load should fetch,
 * and runs loadDashboardData. A load asks the server only when the local order table is empty and
 * a token is stored. The cash and receipt tests need no load, since they call the provider's
 * static functions directly.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "providers/pos_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Takes the task over and sets the flag once it has finished, so a test can poll a load that is
// still running. QCoro tasks start at once, so the load is already under way when this returns.
// The flag is written through a pointer and must outlive the task.
QCoro::Task<void> salesMarkWhenDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// The amount becomes Money here, entry by entry, before any sum is made. Only the type, the amount
// and the date are filled in.
CashTransaction drawerEntry(const QString& type, double amount) {
    CashTransaction entry;
    entry.type = type;
    entry.amount = Money::fromDouble(amount);
    entry.createdOn = QDateTime::currentDateTime();
    return entry;
}

} // namespace

// The sales dashboard's figures, its first pull of the server's orders, the cash card's sums and the
// lines of a reprinted receipt.
class SalesDashboardProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One server serves all the tests, so init() has to clear its faults and its recorded
    // requests.
    DevServerFixture server;
    DevServerFixture::SignedIn owner;
    // Never reset, so each run signs up a new address and starts with an account that has no
    // orders on the server.
    int accounts = 0;

    // Counts the order fetches recorded since init() cleared the list. A request counts as soon as
    // it arrives, even while its answer is held back.
    int orderRequests() const {
        int count = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            count += request.method == QLatin1String("GET") && request.path.endsWith(QLatin1String("/orders"))
                         ? 1
                         : 0;
        }
        return count;
    }

    // Puts the order straight into the server's store under the current owner, so it adds nothing
    // to the recorded requests. The date is not checked, which lets a test store one that cannot
    // be read.
    void storeOnServer(const QString& number, const QString& createdOn, double total) {
        const QJsonArray items{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")},
                                           {QStringLiteral("price"), total},
                                           {QStringLiteral("quantity"), 1},
                                           {QStringLiteral("total"), total}}};
        // The items travel as JSON text inside a string field, not as a nested array.
        const QJsonObject order{
            {QStringLiteral("orderNumber"), number},
            {QStringLiteral("createdOn"), createdOn},
            {QStringLiteral("items"), QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))},
            {QStringLiteral("subtotal"), total},
            {QStringLiteral("totalAmount"), total},
            {QStringLiteral("paymentMethod"), QStringLiteral("Cash")},
            {QStringLiteral("status"), QStringLiteral("completed")}};
        server.inServer(
            [&](DevAccountServer& dev) { dev.store().insert(owner.id, QStringLiteral("orders"), order); });
    }

private slots:
    // Runs before each test and before each data row. The token is cleared last, so a load sends
    // no request unless the test stores a token itself.
    void init() {
        env.resetDatabase();
        AppConfig::instance().setServerUrl(server.origin());
        server.faults().clear();
        server.clearRequests();
        owner = server.createAccount(QStringLiteral("sales%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"));
        runTask(TokenStore::clear());
    }

    // Waits for requests still running, so that a late answer cannot reach the database or the
    // request list of the next test.
    void cleanup() { QTRY_COMPARE(ApiClient::requestsInFlight(), 0); }

    // The clock in today() stands at noon on 15 March 2026. The day includes its own midnight and
    // excludes the next one, so 23:59:59.999 still counts and 00:00 on the 16th does not.
    void today_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("counted");
        QTest::newRow("yesterday at 23:59:59") << "2026-03-14T23:59:59.000" << false;
        QTest::newRow("today at 00:00:00") << "2026-03-15T00:00:00.000" << true;
        QTest::newRow("today's last moment") << "2026-03-15T23:59:59.999" << true;
        QTest::newRow("tomorrow at 00:00") << "2026-03-16T00:00:00.000" << false;
    }

    void today() {
        QFETCH(QString, stored);
        QFETCH(bool, counted);
        storeReportOrder(
            {QStringLiteral("ORD-1"), stored, {ReportItem{QStringLiteral("Tea"), 1, 99.5}}, 99.5});
        SalesDashboardProvider sales;
        sales.init();
        const QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(12, 0));
        // The fixed clock makes the outcome independent of the day on which the test runs.
        sales.setClock([now] { return now; });
        runTask(sales.loadDashboardData());
        // Only today's sales depend on the date: 99.5 is 9950 minor units or nothing. The order
        // count and the recent list include the order in every row.
        QCOMPARE(sales.todaySales(), counted ? Money::fromMinorUnits(9950) : Money());
        QCOMPARE(sales.totalOrders(), 1);
        QCOMPARE(sales.recentOrders().size(), 1);
    }

    void newestFive() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T"), QString(), QString(), 1, 5);
        for (int day = 1; day <= 7; ++day) {
            storeReportOrder({QStringLiteral("ORD-%1").arg(day),
                              QStringLiteral("2026-03-0%1T10:00:00.000").arg(day),
                              {ReportItem{QStringLiteral("Tea"), 1, 1}},
                              1});
        }
        SalesDashboardProvider sales;
        runTask(sales.loadDashboardData());
        QStringList numbers;
        for (const Order& order : sales.recentOrders()) {
            numbers << order.orderNumber;
        }
        // The list is cut to five, newest first, while the count below still covers all seven
        // orders.
        QCOMPARE(numbers, (QStringList{"ORD-7", "ORD-6", "ORD-5", "ORD-4", "ORD-3"}));
        QCOMPARE(sales.totalOrders(), 7);
        QCOMPARE(sales.totalProducts(), 1);
        QCOMPARE(orderRequests(), 0);
    }

    void emptyTableWithTokenStoresTheServersOrders() {
        // No clock is set here, so the order has to carry the real current date to count as
        // today's.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        storeOnServer(QStringLiteral("SRV-1"), today + QStringLiteral("T09:00:00.000"), 40);
        storeOnServer(QStringLiteral("SRV-2"), QStringLiteral("2025-01-01T09:00:00.000"), 15);
        runTask(TokenStore::setToken(owner.token));
        SalesDashboardProvider sales;
        LogCapture log;
        runTask(sales.loadDashboardData());
        QCOMPARE(orderRequests(), 1);
        const QList<Order> stored = OrderService::instance().getAllOrders();
        QCOMPARE(stored.size(), 2);
        for (const Order& order : stored) {
            // Pulled orders are stored as already synced, since the server is where they came
            // from.
            QCOMPARE(order.isSynced, 1);
        }
        // The figures of the same load come from them.
        QCOMPARE(sales.totalOrders(), 2);
        // Only SRV-1 counts: 40, without the 15 of SRV-2, which is dated 2025.
        QCOMPARE(sales.todaySales(), Money::fromWhole(40));
        QCOMPARE(sales.recentOrders().first().orderNumber, QStringLiteral("SRV-1"));
        // The token must not appear in any line logged during the load.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(owner.token), qPrintable(line));
        }
        // Orders stored: the next load asks the server nothing.
        runTask(sales.loadDashboardData());
        QCOMPARE(orderRequests(), 1);
    }

    // An empty answer is not remembered. The table is still empty at the next load, so that load
    // asks again.
    void emptyAnswerStoresNothingAndAsksAgain() {
        runTask(TokenStore::setToken(owner.token));
        SalesDashboardProvider sales;
        runTask(sales.loadDashboardData());
        QCOMPARE(orderRequests(), 1);
        QCOMPARE(OrderService::instance().getOrdersCount(), 0);
        QCOMPARE(sales.totalOrders(), 0);
        runTask(sales.loadDashboardData());
        QCOMPARE(orderRequests(), 2);
    }

    void noTokenSendsNoRequest() {
        storeOnServer(QStringLiteral("SRV-1"), QStringLiteral("2025-01-01T09:00:00.000"), 40);
        SalesDashboardProvider sales;
        runTask(sales.loadDashboardData());
        // Checks requests of every kind, not just order fetches. The order waiting on the server
        // stays unseen.
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(sales.totalOrders(), 0);
        QCOMPARE(sales.todaySales(), Money());
        QVERIFY(sales.recentOrders().isEmpty());
    }

    // One unreadable order stores none of the answer; the failure is logged and the load ends.
    void unreadableAnswerStoresNothing() {
        storeOnServer(QStringLiteral("SRV-1"), QStringLiteral("2025-01-01T09:00:00.000"), 40);
        storeOnServer(QStringLiteral("SRV-2"), QStringLiteral("not a date"), 15);
        runTask(TokenStore::setToken(owner.token));
        SalesDashboardProvider sales;
        LogCapture log;
        runTask(sales.loadDashboardData());
        // SRV-1 is readable on its own, so a count of 0 shows that the answer is stored whole or
        // not at all.
        QCOMPARE(OrderService::instance().getOrdersCount(), 0);
        QVERIFY(log.mentions(QStringLiteral("Dashboard error: ")));
        QVERIFY(!sales.isLoading());
    }

    void serverFailureEndsTheLoad() {
        runTask(TokenStore::setToken(owner.token));
        // The failure must be logged and the loading flag cleared, so that the dashboard does not
        // stay in its loading state.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/orders"), fault(500));
        SalesDashboardProvider sales;
        LogCapture log;
        runTask(sales.loadDashboardData());
        QVERIFY(log.mentions(QStringLiteral("Dashboard error: Failed to fetch orders")));
        QVERIFY(!sales.isLoading());
    }

    // A load still waiting for the server when a newer one has ended leaves the newer one's figures.
    void olderLoadNeverOverwritesNewer() {
        storeOnServer(QStringLiteral("SRV-1"), QStringLiteral("2025-01-01T09:00:00.000"), 40);
        runTask(TokenStore::setToken(owner.token));
        HeldAnswer late;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/orders"), late.on());
        SalesDashboardProvider sales;
        bool olderDone = false;
        QCoro::Task<void> older = salesMarkWhenDone(sales.loadDashboardData(), &olderDone);
        // The older load must have sent its request before LOCAL-1 is stored. Otherwise it could
        // find an order in the table and never ask the server.
        QTRY_COMPARE(orderRequests(), 1);
        storeReportOrder({QStringLiteral("LOCAL-1"),
                          QStringLiteral("2025-02-01T09:00:00.000"),
                          {ReportItem{QStringLiteral("Tea"), 1, 5}},
                          5});
        // This load finds LOCAL-1, so it needs no request and ends while the older one is still
        // held.
        runTask(sales.loadDashboardData());
        QCOMPARE(sales.totalOrders(), 1);
        // The newer load's end clears the flag even though the older load is still waiting.
        QVERIFY(!sales.isLoading());
        QVERIFY(!olderDone);
        late.release(server);
        QTRY_VERIFY_WITH_TIMEOUT(olderDone, 5000);
        runTask(std::move(older));
        // The older load stored what the server sent, but its figures were not shown.
        QCOMPARE(sales.totalOrders(), 1);
        QCOMPARE(sales.recentOrders().first().orderNumber, QStringLiteral("LOCAL-1"));
    }

    // Amounts are shown in whole rupees with halves rounded up, so 150.4 gives 150 and 150.5 gives
    // 151. Only the exact type "cash_in" counts as cash in; any other type, "CASH_IN" included,
    // goes to cash out.
    void cashSums_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("cashIn");
        QTest::addColumn<QString>("cashOut");
        QTest::newRow("in, 150.4") << "cash_in" << 150.4 << "Rs 150"
                                   << "Rs 0";
        QTest::newRow("in, 150.5 rounds up") << "cash_in" << 150.5 << "Rs 151"
                                             << "Rs 0";
        QTest::newRow("in, 150.6") << "cash_in" << 150.6 << "Rs 151"
                                   << "Rs 0";
        QTest::newRow("out, 150.4") << "cash_out" << 150.4 << "Rs 0"
                                    << "Rs 150";
        QTest::newRow("out, 150.5 rounds up") << "cash_out" << 150.5 << "Rs 0"
                                              << "Rs 151";
        QTest::newRow("unknown type, 150.6") << "drawer_fix" << 150.6 << "Rs 0"
                                             << "Rs 151";
        QTest::newRow("type in capitals") << "CASH_IN" << 150.5 << "Rs 0"
                                          << "Rs 151";
    }

    void cashSums() {
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, cashIn);
        QFETCH(QString, cashOut);
        const SalesDashboardProvider::CashTotals totals =
            SalesDashboardProvider::cashTotals({drawerEntry(type, amount)});
        QCOMPARE(SalesDashboardProvider::cashText(totals.cashIn), cashIn);
        QCOMPARE(SalesDashboardProvider::cashText(totals.cashOut), cashOut);
    }

    // Each amount is taken as money before it is added: three times 0.1 is 0.30, and 0.35 + 0.15 is
    // 0.50, which shows as 1.
    void cashSumsAddUpInMoney() {
        const SalesDashboardProvider::CashTotals totals = SalesDashboardProvider::cashTotals(
            {drawerEntry(QStringLiteral("cash_in"), 0.35), drawerEntry(QStringLiteral("cash_in"), 0.15),
             drawerEntry(QStringLiteral("cash_out"), 0.1), drawerEntry(QStringLiteral("cash_out"), 0.1),
             drawerEntry(QStringLiteral("cash_out"), 0.1)});
        // 35 + 15 is 50 minor units, and 10 + 10 + 10 is 30. Added as doubles, three times 0.1
        // would not be exactly 0.3.
        QCOMPARE(totals.cashIn, Money::fromMinorUnits(50));
        QCOMPARE(totals.cashOut, Money::fromMinorUnits(30));
        QCOMPARE(SalesDashboardProvider::cashText(totals.cashIn), QStringLiteral("Rs 1"));
    }

    // The reprinted lines add up to the subtotal the sale stored, line discounts included.
    void reprintedLinesAddUpToTheSubtotal() {
        // The first line is 2 x 120 less a discount of 15, so 225; the second is 1 x 50. Together
        // they make the 275 expected below. The second line leaves out fields on purpose, to show
        // the defaults.
        const QList<QVariantMap> items{
            {{"productId", 7},
             {"productName", "Tea"},
             {"price", 120.0},
             {"quantity", 2},
             {"lineDiscount", 15.0},
             {"total", 225.0},
             {"type", "product"}},
            {{"productName", "Top-up"}, {"price", 50.0}, {"quantity", 1}, {"total", 50.0}}};
        const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
        QList<OrderLine> stored;
        for (const QVariantMap& item : items) {
            stored.append(OrderLine::fromJson(QJsonObject::fromVariantMap(item)));
        }
        const QList<CartItem> lines = SalesDashboardProvider::cartItemsOf(stored, now);
        QCOMPARE(lines.size(), 2);
        Money sum;
        for (const CartItem& line : lines) {
            // Uses the till's own line calculation, so quantity, price and discount must all
            // survive the conversion for the sum to match.
            sum += PosProvider::lineTotal(line);
        }
        QCOMPARE(sum, Money::fromWhole(275));
        QCOMPARE(lines.at(0).product.id, std::optional<qint64>(7));
        QCOMPARE(lines.at(0).product.name, QStringLiteral("Tea"));
        QCOMPARE(lines.at(0).quantity, 2);
        QCOMPARE(lines.at(0).lineDiscount, Money::fromWhole(15));
        QVERIFY(!lines.at(0).customPrice);
        // A line without a product id, a type or a discount.
        QCOMPARE(lines.at(1).product.id, std::nullopt);
        QCOMPARE(lines.at(1).product.productType, QStringLiteral("product"));
        QCOMPARE(lines.at(1).lineDiscount, Money());
        QCOMPARE(lines.at(1).product.isSynced, 1);
    }
};

// Starts a core application without a GUI, which still gives the network calls and timers their
// event loop.
QTEST_GUILESS_MAIN(SalesDashboardProviderTest)
#include "sales_dashboard_provider_test.moc"
