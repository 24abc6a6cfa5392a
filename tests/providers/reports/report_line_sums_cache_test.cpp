#include "core/values/date_range.h"
#include "providers/reports/report_base.h"
#include "providers/reports/report_descriptor.h"
#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/sales_report.h"
#include "providers/reports_provider.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "support/held_reader.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>

namespace {

const DateRange cacheMarch = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31));

// One sale of tea on 2 March.
void storeMarchSale() {
    storeReportOrder({QStringLiteral("ORD-1"),
                      QStringLiteral("2025-03-02T10:00:00.000"),
                      {ReportItem{QStringLiteral("Tea"), 1, 10}},
                      10});
}

// The sources of a report of March on an empty products list, with lines kept in the cache given.
ReportSources marchSources(const std::shared_ptr<ReportLineSumsCache>& cache) {
    ReportSources sources;
    sources.base = std::make_shared<const ReportBase>();
    sources.period = cacheMarch;
    sources.stop = std::make_shared<std::atomic<bool>>(false);
    sources.lineSums = cache;
    return sources;
}

} // namespace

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
        storeMarchSale();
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

    // The lines kept are given up to the engine (which frees them) as soon as the state or the period
    // it asks for is another: a report of the same state and period still finds them without reading.
    void keptLinesGoWithTheirPeriod_data() {
        QTest::addColumn<bool>("otherPeriod");
        QTest::addColumn<bool>("otherState");
        QTest::newRow("the same state and period") << false << false;
        QTest::newRow("another period") << true << false;
        QTest::newRow("another state of the file") << false << true;
    }
    void keptLinesGoWithTheirPeriod() {
        QFETCH(bool, otherPeriod);
        QFETCH(bool, otherState);
        storeMarchSale();
        auto cache = std::make_shared<ReportLineSumsCache>();
        const ReportSources sources = marchSources(cache);
        const std::shared_ptr<const ReportLineSums> read = runTask(ReportLineSumsCache::of(sources));
        QCOMPARE(read->orders.count, 1);

        ReportTableKey next = sources.key();
        if (otherPeriod) {
            next.period = DateRange::ofDays(QDate(2025, 4, 1), QDate(2025, 4, 30));
        }
        if (otherState) {
            ++next.version.changes;
        }
        std::shared_ptr<const void> taken = cache->takeUnlessOf(next);
        QCOMPARE(taken != nullptr, otherPeriod || otherState);
        taken.reset();
        QCOMPARE(runTask(ReportLineSumsCache::of(sources)) == read, !(otherPeriod || otherState));
    }

    // Lines whose period was given up while they were read (its stop flag set once the reads ended)
    // are not kept for a report to come.
    void linesOfAPeriodGivenUpAreNotKept() {
        storeMarchSale();
        auto cache = std::make_shared<ReportLineSumsCache>();
        const ReportSources sources = marchSources(cache);
        std::shared_ptr<const ReportLineSums> read;
        QCoro::connect(ReportLineSumsCache::of(sources), this,
                       [&read](std::shared_ptr<const ReportLineSums> sums) { read = std::move(sums); });
        // Both readers have read; the answers wait for the event loop.
        waitForTheReader();
        DatabaseService::instance().sideReader().start([](SQLite::Database&) {}).waitForFinished();
        std::const_pointer_cast<std::atomic<bool>>(sources.stop)->store(true);
        QTRY_VERIFY(read != nullptr);
        const std::weak_ptr<const ReportLineSums> given = read;
        read.reset();
        QVERIFY(given.expired());
        QVERIFY(!cache->takeUnlessOf({}));
    }
};

QTEST_GUILESS_MAIN(ReportLineSumsCacheTest)
#include "report_line_sums_cache_test.moc"
