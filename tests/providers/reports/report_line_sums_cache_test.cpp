#include "core/values/date_range.h"
#include "providers/reports/sales_report.h"
#include "providers/reports_provider.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "support/held_reader.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>
#include <memory>
#include <optional>

// A first open reads the period's lines beside the products list: what it read is used only for the
// file's state the report is made for.
class ReportLineSumsCacheTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    // A sale stored after the lines were read ahead, while the products list still waited for the
    // reader: the list then finds the file's new state, and the report counts the sale.
    void linesReadAheadAreOfTheStateShown_data() {
        QTest::addColumn<bool>("saleMeanwhile");
        QTest::addColumn<qint64>("orders");
        QTest::addColumn<qint64>("total");
        QTest::newRow("nothing written meanwhile") << false << qint64(1) << qint64(10);
        QTest::newRow("a sale stored meanwhile") << true << qint64(2) << qint64(30);
    }
    void linesReadAheadAreOfTheStateShown() {
        QFETCH(bool, saleMeanwhile);
        QFETCH(qint64, orders);
        QFETCH(qint64, total);
        const DateRange march = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
        storeReportOrder({QStringLiteral("ORD-1"),
                          QStringLiteral("2025-03-02T10:00:00.000"),
                          {ReportItem{QStringLiteral("Tea"), 1, 10}},
                          10});
        auto engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(march);
        // The file's state is read; no list yet.
        runTask(engine->loadAll());

        std::optional<bool> ready;
        {
            HeldReader held;
            QCoro::connect(engine->whenReady(ReportType::sales), engine.get(),
                           [&ready](bool isReady) { ready = isReady; });
            // The products list waits behind the held reader; the lines are read beside it.
            DatabaseService::instance().sideReader().start([](SQLite::Database&) {}).waitForFinished();
            if (saleMeanwhile) {
                storeReportOrder({QStringLiteral("ORD-2"),
                                  QStringLiteral("2025-03-03T10:00:00.000"),
                                  {ReportItem{QStringLiteral("Rice"), 2, 20}},
                                  20});
            }
        }
        QTRY_VERIFY(ready.has_value());
        QVERIFY(*ready);
        QCOMPARE(engine->figure(SalesReport::totalOrders), orders);
        QCOMPARE(engine->figure(SalesReport::totalAmount), Money::fromWhole(total));
    }
};

QTEST_GUILESS_MAIN(ReportLineSumsCacheTest)
#include "report_line_sums_cache_test.moc"
