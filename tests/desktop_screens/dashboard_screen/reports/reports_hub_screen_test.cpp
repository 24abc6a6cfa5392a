/*
 * Checks the card grid at three levels: the column arithmetic alone, the geometry that real child
 * widgets get from it, and clicks on cards inside a signed-in shell. The first two levels use
 * ReportCardGrid directly, while the last finds its cards in the hub by object name and follows
 * the navigator there and back. Every test runs offline with cleared tokens in its own
 * TestEnvironment, which is torn down only once no request is in flight.
 */
#include "core/api_client.h"
#include "core/app_routes.h"
#include "core/token_store.h"
#include "core/widgets/app_navigator.h"
#include "desktop_screens/dashboard_screen/reports/report_card_grid.h"
#include "desktop_screens/dashboard_screen/reports/report_hub_card.h"
#include "desktop_screens/dashboard_screen/reports/reports_hub_screen.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QtTest>

// The reports hub: how its cards share the width, and where they lead.
class ReportsHubScreenTest : public QObject {
    Q_OBJECT

    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Optional so that each test can build and destroy its own environment, although one test
    // object serves the whole run.
    std::optional<TestEnvironment> environment;

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        environment.emplace();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
    }

    void cleanup() {
        // Requests end through the event loop, so this waits for them; one that finished later
        // would run against an environment that is gone.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        environment.reset();
    }

    void columns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("cardWidth");
        // Gaps of 20 come off before the width is divided: 1240 less three gaps is 1180, and a
        // quarter of that is 295.
        QTest::newRow("1240: four") << 1240.0 << 4 << 295.0;
        QTest::newRow("900: three") << 900.0 << 3 << 286.6667;
        // Two cards of 280 and one gap need exactly 580, so this row and the next sit on either
        // side of that limit.
        QTest::newRow("579: one, the whole width") << 579.0 << 1 << 579.0;
        QTest::newRow("580: two") << 580.0 << 2 << 280.0;
        // The width would hold more cards of 280, but the count stops at four and the cards grow
        // instead: (2400 - 60) / 4 = 585.
        QTest::newRow("very wide: four at most") << 2400.0 << 4 << 585.0;
        // A single card may be narrower than 280; it takes whatever width there is.
        QTest::newRow("very narrow: one") << 120.0 << 1 << 120.0;
    }

    void columns() {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(double, cardWidth);
        const ReportCardGrid::Columns columns = ReportCardGrid::columnsFor(width);
        QCOMPARE(columns.count, count);
        // The width is fractional, as in 860 / 3 = 286.666..., so it is compared within a
        // tolerance.
        QVERIFY2(qAbs(columns.cardWidth - cardWidth) < 0.001, qPrintable(QString::number(columns.cardWidth)));
    }

    // Four cards fill one line at four columns and two lines at two.
    void cardsFlowOntoLines_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::newRow("four columns") << 1240 << 1;
        QTest::newRow("two columns") << 600 << 2;
        QTest::newRow("one column") << 400 << 4;
    }

    void cardsFlowOntoLines() {
        QFETCH(int, width);
        QFETCH(int, lines);
        ReportCardGrid grid;
        for (int i = 0; i < 4; ++i) {
            grid.addCard(new QLabel(QStringLiteral("card")));
        }
        grid.show();
        grid.resize(width, 100);
        // Cards on one line share a top, so the number of distinct tops is the number of lines.
        QSet<int> tops;
        for (QWidget* card : grid.cards()) {
            tops.insert(card->geometry().top());
            // QRect::right() is left + width - 1, so a card that ends flush with the grid still
            // passes the strict comparison.
            QVERIFY(card->geometry().right() < width);
        }
        QCOMPARE(tops.size(), lines);
        // The last card of the first line reaches the right edge, less what rounding leaves.
        QVERIFY(grid.cards().at(ReportCardGrid::columnsFor(width).count - 1)->geometry().right() >=
                width - 3);
        // The minimum height must follow the wrapping, so that a narrower grid claims room for its
        // extra lines.
        QCOMPARE(grid.minimumHeight(), grid.heightForWidth(width));
    }

    // A card opens its report's route over the hub, and going back returns to the hub.
    void cardsOpenTheirReports_data() {
        QTest::addColumn<QString>("route");
        for (const QString& route :
             {AppRoutes::salesReport, AppRoutes::invoiceReport, AppRoutes::dailySalesReport,
              AppRoutes::profitLossReport, AppRoutes::inventoryReport, AppRoutes::purchaseReport,
              AppRoutes::customersReport, AppRoutes::supplierReport, AppRoutes::reportBuilder}) {
            QTest::newRow(qPrintable(route)) << route;
        }
    }

    void cardsOpenTheirReports() {
        QFETCH(QString, route);
        ShellFixture shell;
        QVERIFY(shell.signInWithRights(QStringLiteral("owner"), QString(), {}));
        auto* hub = qobject_cast<ReportsHubScreen*>(shell.open(AppRoutes::reportsHub));
        QVERIFY(hub != nullptr);
        // Runs the event loop for a moment so that the layout can settle before the click position
        // is taken from the card.
        QTest::qWait(50);
        // The builder is reached from a banner, not a card. The other object names are the route
        // without its first character, so renaming a route also changes the name looked up here.
        QWidget* card = route == AppRoutes::reportBuilder
                            ? hub->builderBanner()
                            : hub->findChild<ReportHubCard*>(QStringLiteral("reportCard_") + route.mid(1));
        QVERIFY(card != nullptr);
        QVERIFY(card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QTRY_COMPARE(shell.routeName(), route);
        QVERIFY(shell.navigator().pop());
        // Comparing pointers shows that the same hub instance stayed alive under the report and
        // was not built anew.
        QCOMPARE(shell.page(), static_cast<QWidget*>(hub));
    }
};

QTEST_MAIN(ReportsHubScreenTest)
#include "reports_hub_screen_test.moc"
