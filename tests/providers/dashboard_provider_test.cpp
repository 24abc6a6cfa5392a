#include "core/values/money.h"
#include "providers/dashboard_provider.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/held_reader.h"
#include "support/local_zone_override.h"
#include "support/log_capture.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {

QDateTime homeMoment(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

qint64 storeHomeOrder(const QString& number, const QString& createdOn, double amount,
                      const QString& status = QStringLiteral("completed")) {
    ReportOrder order{number, createdOn, {ReportItem{QStringLiteral("Tea"), 1, amount}}, amount};
    order.status = status;
    return storeReportOrder(order);
}

QCoro::Task<void> markWhenDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

} // namespace

// The home dashboard's figures: the spans its sums cover, its counts and short lists, and its
// loads (overlapping, failing, on an unchanged file).
class DashboardProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Clocks go forward on 29 March 2026 (a 23-hour day) and back on 25 October (25 hours).
    std::optional<LocalZoneOverride> zone;

    static void loadAt(DashboardProvider& dashboard, const QDateTime& now) {
        dashboard.setClock([now] { return now; });
        runTask(dashboard.loadDashboardData());
    }

private slots:
    void initTestCase() { zone.emplace("Europe/Berlin"); }
    void cleanupTestCase() { zone.reset(); }

    void init() { env.resetDatabase(); }

    void windows_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("inMonth");
        QTest::addColumn<bool>("inToday");
        QTest::addColumn<bool>("inLastHour");

        const QString midMarch = QStringLiteral("2026-03-15T12:00:00.000");
        QTest::newRow("the 1st at 00:00") << midMarch << "2026-03-01T00:00:00.000" << true << false << false;
        QTest::newRow("the last moment before the 1st")
            << midMarch << "2026-02-28T23:59:59.999" << false << false << false;
        QTest::newRow("next month's 00:00, dated ahead")
            << midMarch << "2026-04-01T00:00:00.000" << false << false << true;
        QTest::newRow("today at 00:00") << midMarch << "2026-03-15T00:00:00.000" << true << true << false;
        QTest::newRow("yesterday's last moment")
            << midMarch << "2026-03-14T23:59:59.999" << true << false << false;
        QTest::newRow("tomorrow at 00:00") << midMarch << "2026-03-16T00:00:00.000" << true << false << true;
        QTest::newRow("exactly one hour ago")
            << midMarch << "2026-03-15T11:00:00.000" << true << true << false;
        QTest::newRow("a moment after one hour ago")
            << midMarch << "2026-03-15T11:00:00.001" << true << true << true;
        QTest::newRow("later today") << midMarch << "2026-03-15T18:00:00.000" << true << true << true;
        QTest::newRow("stored in UTC, today here")
            << midMarch << "2026-03-14T23:30:00.000Z" << true << true << false;
        QTest::newRow("stored in UTC, yesterday here")
            << midMarch << "2026-03-14T22:30:00.000Z" << true << false << false;
        const QString newYearsEve = QStringLiteral("2026-12-31T22:00:00.000");
        QTest::newRow("December, its last moment")
            << newYearsEve << "2026-12-31T23:59:59.999" << true << true << true;
        QTest::newRow("December rolls over")
            << newYearsEve << "2027-01-01T00:00:00.000" << false << false << true;
        // 86,400 seconds after 00:00 on the 23-hour day is 01:00 on the next day.
        const QString springDay = QStringLiteral("2026-03-29T12:00:00.000");
        QTest::newRow("23-hour day, 00:30 the day after")
            << springDay << "2026-03-30T00:30:00.000" << true << false << true;
        // And on the 25-hour day it is 23:00 of the same day.
        const QString autumnDay = QStringLiteral("2026-10-25T12:00:00.000");
        QTest::newRow("25-hour day, its last hour")
            << autumnDay << "2026-10-25T23:30:00.000" << true << true << true;
        // Over the jump from 02:00 to 03:00 one hour ago is 01:30.
        const QString afterJump = QStringLiteral("2026-03-29T03:30:00.000");
        QTest::newRow("hour over the jump, exactly")
            << afterJump << "2026-03-29T01:30:00.000" << true << true << false;
        QTest::newRow("hour over the jump, after")
            << afterJump << "2026-03-29T01:30:00.001" << true << true << true;
    }

    void windows() {
        QFETCH(QString, now);
        QFETCH(QString, stored);
        QFETCH(bool, inMonth);
        QFETCH(bool, inToday);
        QFETCH(bool, inLastHour);
        storeHomeOrder(QStringLiteral("ORD-1"), stored, 10.1);
        DashboardProvider dashboard;
        dashboard.init();
        loadAt(dashboard, homeMoment(now));
        const Money ten = Money::fromMinorUnits(1010);
        QCOMPARE(dashboard.monthlySales(), inMonth ? ten : Money());
        QCOMPARE(dashboard.todaySales(), inToday ? ten : Money());
        QCOMPARE(dashboard.todayOrders(), inToday ? 1 : 0);
        QCOMPARE(dashboard.lastHourSales(), inLastHour ? ten : Money());
        QCOMPARE(dashboard.totalOrders(), 1);
        QVERIFY(!dashboard.isLoading());
    }

    // Sums of many amounts stay exact to the minor unit.
    void sumsInMoney() {
        for (int i = 0; i < 3; ++i) {
            storeHomeOrder(QStringLiteral("ORD-%1").arg(i), QStringLiteral("2026-03-15T09:0%1:00.000").arg(i),
                           10.1 * (i + 1));
        }
        DashboardProvider dashboard;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        QCOMPARE(dashboard.todaySales(), Money::fromMinorUnits(6060));
        QCOMPARE(dashboard.todayOrders(), 3);
    }

    void countsAndLists() {
        // All orders count in the welcome line, today's alone in "Today Orders".
        for (int i = 0; i < 7; ++i) {
            storeHomeOrder(QStringLiteral("ORD-%1").arg(i),
                           QStringLiteral("2026-02-0%1T10:00:00.000").arg(i + 1), 5);
        }
        storeReportProduct(QStringLiteral("Empty shelf"), QStringLiteral("E"), QStringLiteral("Misc"),
                           QString(), 1, 0, 5);
        storeReportProduct(QStringLiteral("At alert"), QStringLiteral("A"), QStringLiteral("Dairy"),
                           QString(), 1, 5, 5);
        storeReportProduct(QStringLiteral("Plenty"), QStringLiteral("P"), QStringLiteral("Misc"), QString(),
                           1, 90, 5);
        storeReportProduct(QStringLiteral("Some"), QStringLiteral("S"), QStringLiteral("Misc"), QString(), 1,
                           40, 5);
        storeReportProduct(QStringLiteral("Few"), QStringLiteral("F"), QStringLiteral("Misc"), QString(), 1,
                           20, 5);
        storeReportProduct(QStringLiteral("Last one"), QStringLiteral("L"), QStringLiteral("Dairy"),
                           QString(), 1, 1, 3);
        const QStringList days{"2026-01-04", "2026-01-02", "2026-01-05", "2026-01-01"};
        const QStringList firstNames{"Old", "Older", "Newest", "Oldest"};
        for (int i = 0; i < days.size(); ++i) {
            storeReportContact(QStringLiteral("customers"), firstNames.at(i), QString(), QString(), QString(),
                               days.at(i) + QStringLiteral("T10:00:00.000"),
                               QStringLiteral("%1@mail.test").arg(i));
        }
        DashboardProvider dashboard;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        QCOMPARE(dashboard.totalOrders(), 7);
        QCOMPARE(dashboard.todayOrders(), 0);
        QCOMPARE(dashboard.totalProducts(), 6);
        QCOMPARE(dashboard.totalCustomers(), 4);
        // Quantity 0 is out of stock, not low; a quantity equal to its alert is low.
        QCOMPARE(dashboard.lowStockCount(), 2);
        QStringList low;
        for (const auto& entry : dashboard.lowStockProducts()) {
            low << entry.name;
        }
        QCOMPARE(low, (QStringList{"At alert", "Last one"}));
        // Nothing was sold this month, whatever the stock.
        QVERIFY(dashboard.topProducts().isEmpty());
        QStringList customers;
        for (const auto& entry : dashboard.recentCustomers()) {
            customers << entry.name + QLatin1Char('|') + entry.email;
        }
        // The blank between the names stays when the last name is empty.
        QCOMPARE(customers, (QStringList{"Newest |2@mail.test", "Old |0@mail.test", "Older |1@mail.test"}));
        QStringList orders;
        for (const Order& order : dashboard.recentOrders()) {
            orders << order.orderNumber;
        }
        QCOMPARE(orders, (QStringList{"ORD-6", "ORD-5", "ORD-4", "ORD-3", "ORD-2"}));
    }

    // This month's best sellers by units sold: a line finds its product by its server id, else by the
    // local id of a product sold before it had one, and a product's units add up across both.
    void bestSellers() {
        const qint64 tea = storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T"), QStringLiteral("Drinks"),
                                              QString(), 1, 5, 2, 501);
        storeReportProduct(QStringLiteral("Rice"), QStringLiteral("R"), QStringLiteral("Grains"),
                                               QString(), 1, 80, 2, 502);
        const qint64 soap = storeReportProduct(QStringLiteral("Soap"), QStringLiteral("S"), QStringLiteral("Home"),
                                               QString(), 1, 30);
        storeReportProduct(QStringLiteral("Salt"), QStringLiteral("A"), QStringLiteral("Grains"),
                                               QString(), 1, 10, 2, 504);
        storeReportProduct(QStringLiteral("Plenty"), QStringLiteral("P"), QStringLiteral("Misc"), QString(), 1, 900);
        const qint64 gone = storeReportProduct(QStringLiteral("Gone"), QStringLiteral("G"), QStringLiteral("Misc"),
                                               QString(), 1, 5);
        const auto line = [](const QString& name, qint64 quantity, const QJsonValue& serverId,
                             const QJsonValue& localId) {
            return ReportItem{name, quantity, 10.0 * static_cast<double>(quantity), serverId, localId};
        };
        const QJsonValue none(QJsonValue::Undefined);
        // Tea: 4 before it had a server id, 3 after: 7 in all.
        storeReportOrder(ReportOrder{QStringLiteral("ORD-1"), QStringLiteral("2026-03-02T09:00:00.000"),
                                     {line(QStringLiteral("Tea"), 4, none, tea), line(QStringLiteral("Rice"), 2, 502, none)},
                                     60});
        storeReportOrder(ReportOrder{QStringLiteral("ORD-2"), QStringLiteral("2026-03-10T09:00:00.000"),
                                     {line(QStringLiteral("Tea"), 3, 501, none), line(QStringLiteral("Soap"), 5, none, soap),
                                      line(QStringLiteral("Salt"), 1, 504, none)},
                                     90});
        // Last month's and next month's lines, a line of a product deleted since, a server id no
        // product holds and a line without any id are left out.
        storeReportOrder(ReportOrder{QStringLiteral("ORD-3"), QStringLiteral("2026-02-28T23:59:59.999"),
                                     {line(QStringLiteral("Rice"), 50, 502, none)},
                                     500});
        storeReportOrder(ReportOrder{QStringLiteral("ORD-4"), QStringLiteral("2026-04-01T00:00:00.000"),
                                     {line(QStringLiteral("Salt"), 50, 504, none)},
                                     500});
        storeReportOrder(ReportOrder{QStringLiteral("ORD-5"), QStringLiteral("2026-03-11T09:00:00.000"),
                                     {line(QStringLiteral("Gone"), 20, none, gone), line(QStringLiteral("Lost"), 20, 999, none),
                                      line(QStringLiteral("Plenty"), 20, none, none)},
                                     600});
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products WHERE id = ?"), {gone});
        DashboardProvider dashboard;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        QStringList top;
        for (const auto& entry : dashboard.topProducts()) {
            top << QStringLiteral("%1:%2:%3").arg(entry.name).arg(entry.quantity).arg(entry.category);
        }
        QCOMPARE(top, (QStringList{"Tea:7:Drinks", "Soap:5:Home", "Rice:2:Grains"}));
    }

    // The best sellers are read again after a write and in a new month, and kept while nothing changed.
    void bestSellersFollowTheFile() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T"), QStringLiteral("Drinks"), QString(), 1, 5, 2,
                           501);
        const auto teaSold = [](const QString& number, const QString& createdOn, qint64 quantity) {
            storeReportOrder(ReportOrder{number, createdOn,
                                         {ReportItem{QStringLiteral("Tea"), quantity, 10.0 * static_cast<double>(quantity),
                                                     501, QJsonValue(QJsonValue::Undefined)}},
                                         10.0 * static_cast<double>(quantity)});
        };
        const auto top = [](const DashboardProvider& dashboard) {
            QStringList names;
            for (const auto& entry : dashboard.topProducts()) {
                names << QStringLiteral("%1:%2").arg(entry.name).arg(entry.quantity);
            }
            return names;
        };
        teaSold(QStringLiteral("ORD-1"), QStringLiteral("2026-03-10T09:00:00.000"), 2);
        DashboardProvider dashboard;
        const QDateTime midMarch = homeMoment(QStringLiteral("2026-03-15T12:00:00.000"));
        loadAt(dashboard, midMarch);
        QCOMPARE(top(dashboard), QStringList{"Tea:2"});
        loadAt(dashboard, midMarch);
        QCOMPARE(top(dashboard), QStringList{"Tea:2"});
        teaSold(QStringLiteral("ORD-2"), QStringLiteral("2026-03-15T10:00:00.000"), 3);
        loadAt(dashboard, midMarch);
        QCOMPARE(top(dashboard), QStringList{"Tea:5"});
        loadAt(dashboard, homeMoment(QStringLiteral("2026-04-01T09:00:00.000")));
        QCOMPARE(top(dashboard), QStringList());
        QCOMPARE(dashboard.monthlySales(), Money());
    }

    // A sale stored after the best sellers were read on the second reader and before the other
    // figures were read on the first: both are read again of one state of the file.
    void saleBetweenTheTwoReads() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T"), QStringLiteral("Drinks"), QString(), 1, 5, 2,
                           501);
        const auto teaSold = [](const QString& number, qint64 quantity) {
            storeReportOrder(ReportOrder{number, QStringLiteral("2026-03-10T09:00:00.000"),
                                         {ReportItem{QStringLiteral("Tea"), quantity, 10.0 * static_cast<double>(quantity),
                                                     501, QJsonValue(QJsonValue::Undefined)}},
                                         10.0 * static_cast<double>(quantity)});
        };
        teaSold(QStringLiteral("ORD-1"), 2);
        DashboardProvider dashboard;
        dashboard.setClock([] { return homeMoment(QStringLiteral("2026-03-15T12:00:00.000")); });
        auto held = std::make_unique<HeldReader>();
        QCoro::Task<void> load = dashboard.loadDashboardData();
        // The second reader's reads run in order: an empty one after the best sellers ends after them.
        DatabaseService::instance().sideReader().start([](SQLite::Database&) {}).waitForFinished();
        teaSold(QStringLiteral("ORD-2"), 3);
        held.reset();
        runTask(std::move(load));
        QCOMPARE(dashboard.monthlySales(), Money::fromWhole(50));
        QCOMPARE(dashboard.topProducts().size(), 1);
        QCOMPARE(dashboard.topProducts().first().quantity, 5);
    }

    void emptyShop() {
        DashboardProvider dashboard;
        loadAt(dashboard, QDateTime::currentDateTime());
        QCOMPARE(dashboard.monthlySales(), Money());
        QCOMPARE(dashboard.totalOrders(), 0);
        QVERIFY(dashboard.topProducts().isEmpty());
        QVERIFY(dashboard.recentOrders().isEmpty());
        QVERIFY(dashboard.recentCustomers().isEmpty());
    }

    // A reload that finds the file unchanged still lets the last hour move on; one after a write
    // reads the new figures.
    void reloads() {
        storeHomeOrder(QStringLiteral("ORD-1"), QStringLiteral("2026-03-15T11:30:00.000"), 20);
        DashboardProvider dashboard;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        QCOMPARE(dashboard.lastHourSales(), Money::fromWhole(20));
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T13:00:00.000")));
        QCOMPARE(dashboard.lastHourSales(), Money());
        QCOMPARE(dashboard.todaySales(), Money::fromWhole(20));
        storeHomeOrder(QStringLiteral("ORD-2"), QStringLiteral("2026-03-15T12:45:00.000"), 5);
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T13:00:00.000")));
        QCOMPARE(dashboard.todaySales(), Money::fromWhole(25));
        QCOMPARE(dashboard.lastHourSales(), Money::fromWhole(5));
        QCOMPARE(dashboard.totalOrders(), 2);
        // The next day on the same file: today starts again.
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-16T09:00:00.000")));
        QCOMPARE(dashboard.todaySales(), Money());
        QCOMPARE(dashboard.monthlySales(), Money::fromWhole(25));
    }

    // An older load that ends while a newer one runs leaves the figures and the loading flag alone.
    void newestLoadDecides() {
        const QDateTime now = homeMoment(QStringLiteral("2026-03-15T12:00:00.000"));
        DashboardProvider dashboard;
        dashboard.setClock([now] { return now; });
        bool olderDone = false;
        // Stored before both loads: a sale stored between the older load's two reads would send it
        // back to the first reader, held below.
        storeHomeOrder(QStringLiteral("ORD-1"), QStringLiteral("2026-03-15T10:00:00.000"), 30);
        QCoro::Task<void> older = dashboard.loadDashboardData();
        waitForTheReader(); // the older load has read the shop: its figures are not to be shown
        auto held = std::make_unique<HeldReader>();
        QCoro::Task<void> newer = dashboard.loadDashboardData();
        QCoro::Task<void> watched = markWhenDone(std::move(older), &olderDone);
        QTRY_VERIFY(olderDone);
        QVERIFY(dashboard.isLoading());
        QCOMPARE(dashboard.totalOrders(), 0);
        held.reset();
        runTask(std::move(newer));
        runTask(std::move(watched));
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.totalOrders(), 1);
        QCOMPARE(dashboard.todaySales(), Money::fromWhole(30));
    }

    void failureKeepsFigures() {
        storeHomeOrder(QStringLiteral("ORD-1"), QStringLiteral("2026-03-15T10:00:00.000"), 30);
        DashboardProvider dashboard;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DROP TABLE customers"));
        LogCapture log;
        loadAt(dashboard, homeMoment(QStringLiteral("2026-03-15T12:00:00.000")));
        QVERIFY(log.mentions(QStringLiteral("Dashboard Error: ")));
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(dashboard.todaySales(), Money::fromWhole(30));
    }
};

QTEST_GUILESS_MAIN(DashboardProviderTest)
#include "dashboard_provider_test.moc"
