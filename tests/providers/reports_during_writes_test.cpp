#include "core/values/date_range.h"
#include "providers/reports_provider.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/sales_report.h"
#include "services/database/commit_watch.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/local_zone_override.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QTimer>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <atomic>
#include <optional>

namespace {

const DateRange marchOfWrites = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31));

QString marchMinute(int minute) {
    return QDateTime(QDate(2025, 3, 2), QTime(0, 0)).addSecs(60 * minute).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// An order of the period with two units sold for 5: whichever orders a report counts, its units are
// twice its orders and its amount five times.
void storeTwoUnitOrder(const QString& number, int minute, SQLite::Database& db = DatabaseService::db()) {
    storeReportOrder({number,
                      marchMinute(minute),
                      {ReportItem{QStringLiteral("Tea"), 1, 2}, ReportItem{QStringLiteral("Tea"), 1, 3}},
                      5},
                     db);
}

// Orders S0, S1, ... of the period, one a minute, in one commit.
void storeTwoUnitOrders(int count) {
    SQLite::Transaction writing(DatabaseService::db());
    for (int n = 0; n < count; ++n) {
        storeTwoUnitOrder(QStringLiteral("S%1").arg(n), n);
    }
    writing.commit();
}

} // namespace

// A report made while rows of its own period are written one commit after another (a till selling,
// the sync marking what it sent): it ends, with the figures of one moment of the file, and the next
// ask shows what was written meanwhile.
class ReportsDuringWritesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::optional<LocalZoneOverride> zone;

private slots:
    void initTestCase() { zone.emplace("Europe/Berlin"); }
    void cleanupTestCase() { zone.reset(); }
    void init() { env.resetDatabase(); }
    void cleanup() { ReportLineSumsCache::setBeforeLinesBeside({}); }

    void reportOfOneMomentThenTheNewRows_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("sales: the lines and the orders") << int(ReportType::sales);
        QTest::newRow("invoices: the orders") << int(ReportType::invoice);
    }

    void reportOfOneMomentThenTheNewRows() {
        QFETCH(int, type);
        const auto report = static_cast<ReportType>(type);
        const int stored = 6000;
        storeTwoUnitOrders(stored);
        ReportsProvider engine;
        engine.setDateRange(marchOfWrites);
        runTask(engine.loadAll());

        // Orders of the same period, each its own commit, for as long as the report is made.
        int written = 0;
        QTimer writer;
        writer.setInterval(1);
        connect(&writer, &QTimer::timeout, this, [&] {
            ++written;
            storeTwoUnitOrder(QStringLiteral("W%1").arg(written), stored + written);
        });
        writer.start();
        runTask(engine.prepare(report));
        const int writtenWhileMade = written;
        writer.stop();

        QVERIFY(writtenWhileMade > 0);
        QCOMPARE(engine.error(), std::optional<QString>());
        QVERIFY(engine.isPeriodReady(report));
        qint64 counted = 0;
        if (report == ReportType::sales) {
            // The lines and the orders were read from the same state of the file.
            counted = engine.figure(SalesReport::totalOrders);
            QCOMPARE(engine.figure(SalesReport::unitsSold), 2 * counted);
            QCOMPARE(engine.rows(SalesReport::rows).toList().at(0).soldAmount, Money::fromWhole(5 * counted));
            QCOMPARE(engine.figure(SalesReport::totalAmount), Money::fromWhole(5 * counted));
        } else {
            counted = engine.figure(InvoiceReport::totalCount);
            QCOMPARE(engine.rows(InvoiceReport::rows).size(), counted);
            QCOMPARE(engine.figure(InvoiceReport::totalPaid), Money::fromWhole(5 * counted));
        }
        QVERIFY(counted >= stored);
        QVERIFY(counted <= stored + writtenWhileMade);

        // The next ask sees every order written.
        runTask(engine.loadAll());
        runTask(engine.prepare(report));
        QVERIFY(engine.isReady(report));
        const qint64 all = stored + written;
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM orders")), all);
        if (report == ReportType::sales) {
            QCOMPARE(engine.figure(SalesReport::totalOrders), all);
            QCOMPARE(engine.figure(SalesReport::unitsSold), 2 * all);
        } else {
            QCOMPARE(engine.figure(InvoiceReport::totalCount), all);
        }
    }

    void aCommitBetweenTheTwoReadsIsNotMixedIn_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("sales") << int(ReportType::sales);
        QTest::newRow("profit and loss") << int(ReportType::profitLoss);
    }

    // The lines are read on one reader while the orders are added up on the other: a sale committed
    // after the orders were read and before the lines are is either in both or in neither.
    void aCommitBetweenTheTwoReadsIsNotMixedIn() {
        QFETCH(int, type);
        const auto report = static_cast<ReportType>(type);
        const int stored = 40;
        storeTwoUnitOrders(stored);
        // A first report reads the products; the next period's lines are then read beside nothing
        // else, on the first reader, while the second adds up the orders.
        ReportsProvider engine;
        engine.setDateRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 30)));
        runTask(engine.loadAll());
        runTask(engine.prepare(report));
        QVERIFY(engine.isPeriodReady(report));
        engine.setDateRange(marchOfWrites);

        DatabaseReader* ordersReader = &DatabaseService::instance().sideReader();
        const QString path = DatabaseService::instance().databasePath();
        std::atomic<int> committed = 0;
        ReportLineSumsCache::setBeforeLinesBeside([ordersReader, path, &committed] {
            // The orders are read (a job queued after them has run), the lines not yet: a till's sale
            // is committed now, on a connection of its own as the program's own are watched.
            ordersReader->start([](SQLite::Database&) {}).waitForFinished();
            SQLite::Database till(path.toStdString(), SQLite::OPEN_READWRITE);
            CommitWatch::watch(till.getHandle());
            storeTwoUnitOrder(QStringLiteral("T%1").arg(committed.load()), stored + committed.load(), till);
            ++committed;
        });
        runTask(engine.prepare(report));

        QCOMPARE(committed.load(), 1);
        QCOMPARE(engine.error(), std::optional<QString>());
        QVERIFY(engine.isPeriodReady(report));
        if (report == ReportType::sales) {
            QCOMPARE(engine.figure(SalesReport::totalOrders), stored + 1);
            QCOMPARE(engine.figure(SalesReport::unitsSold), 2 * (stored + 1));
        } else {
            // The sales total comes from the orders, the rows from the lines.
            QCOMPARE(engine.figure(ProfitLossReport::salesTotal), Money::fromWhole(5 * (stored + 1)));
            QCOMPARE(engine.rows(ProfitLossReport::rows).toList().at(0).qty, 2 * (stored + 1));
            QCOMPARE(engine.rows(ProfitLossReport::rows).toList().at(0).revenue, Money::fromWhole(5 * (stored + 1)));
        }
    }
};

QTEST_GUILESS_MAIN(ReportsDuringWritesTest)
#include "reports_during_writes_test.moc"
