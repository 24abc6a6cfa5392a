#include "models/order.h"
#include "providers/reports/customers_report.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports/purchase_report.h"
#include "providers/reports/sales_report.h"
#include "providers/reports_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/order_service.h"
#include "support/held_reader.h"
#include "support/log_capture.h"
#include "support/report_shop.h"
#include "support/reports_provider_case.h"
#include "support/run_task.h"

#include <QTimer>
#include <QtTest>
#include <SQLiteCpp/Transaction.h>
#include <optional>

// The report engine's loads: a list that cannot be read, loads that overlap, periods read in many
// slices, writes during a read, and what each report waits for.
class ReportsProviderLoadsTest : public QObject, public ReportsProviderCase {
    Q_OBJECT

private slots:
    void initTestCase() { startTests(); }
    void cleanupTestCase() { endTests(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Lists that cannot be read are named, in the order of loading; what could be read is shown.
    void failedLoadsAreNamed_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("error");
        QTest::newRow("the orders") << QStringList{QStringLiteral("order_lines"), QStringLiteral("orders")}
                                    << QStringLiteral("Could not load: orders. Please try again.");
        QTest::newRow("products and customers")
            << QStringList{QStringLiteral("customers"), QStringLiteral("products")}
            << QStringLiteral("Could not load: products, customers. Please try again.");
    }

    void failedLoadsAreNamed() {
        QFETCH(QStringList, dropped);
        QFETCH(QString, error);
        storeReportPurchase(
            {QStringLiteral("PO-1"), 1, QStringLiteral("S"), at("2025-03-02T00:00:00.000"), 10, 0, 10});
        for (const QString& table : dropped) {
            DatabaseService::db().exec(("DROP TABLE " + table).toStdString());
        }
        LogCapture log;
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(marchFirstWeeks);
        engine->watch(ReportType::sales);
        engine->watch(ReportType::purchase);
        engine->watch(ReportType::customers);
        runTask(engine->loadAll());
        QCOMPARE(engine->error(), std::optional<QString>(error));
        QVERIFY(log.mentions(QStringLiteral("ReportsProvider load ")));
        QVERIFY(!engine->isLoading());
        QCOMPARE(engine->exportRowsOf(ReportType::purchase).size(), 1);

        // A load that reads everything clears it.
        env.resetDatabase();
        runTask(engine->loadAll());
        QCOMPARE(engine->error(), std::optional<QString>());
    }

    // Overlapping loads: the newest decides, and loading ends only with it.
    void newestLoadWins() {
        engine = std::make_unique<ReportsProvider>();
        runTask(engine->init());
        std::optional<bool> loadingWhenFirstEnded;
        bool secondEnded = false;
        {
            HeldReader held;
            QCoro::connect(engine->loadAll(), engine.get(),
                           [&] { loadingWhenFirstEnded = engine->isLoading(); });
            QCoro::connect(engine->loadAll(), engine.get(), [&] { secondEnded = true; });
        }
        QTRY_VERIFY(secondEnded);
        QCOMPARE(loadingWhenFirstEnded, std::optional<bool>(true));
        QVERIFY(!engine->isLoading());
    }

    // A period read in several slices (more orders and lines than one slice holds, pairs of orders
    // sharing their time across the slices' edges) counts every order and every line once.
    void periodsOfManySlices_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("sales, from the lines") << int(ReportType::sales);
        QTest::newRow("profit and loss, from the lines") << int(ReportType::profitLoss);
        QTest::newRow("invoices, from the orders") << int(ReportType::invoice);
    }

    void periodsOfManySlices() {
        QFETCH(int, type);
        const int orders = 2101;
        {
            SQLite::Transaction writing(DatabaseService::db());
            const QDateTime first(QDate(2025, 3, 2), QTime(0, 0));
            for (int n = 0; n < orders; ++n) {
                const QString time =
                    first.addSecs(60 * (n - n % 2)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
                storeReportOrder({QStringLiteral("S%1").arg(n),
                                  time,
                                  {item(QStringLiteral("Tea"), 1, 2), item(QStringLiteral("Tea"), 1, 3)},
                                  5});
            }
            writing.commit();
        }
        ReportsProvider& reports = ready(static_cast<ReportType>(type));
        switch (static_cast<ReportType>(type)) {
        case ReportType::sales:
            QCOMPARE(reports.figure(SalesReport::totalOrders), orders);
            QCOMPARE(reports.figure(SalesReport::unitsSold), 2 * orders);
            QCOMPARE(reports.rows(SalesReport::rows).toList().at(0).soldAmount, Money::fromWhole(5 * orders));
            break;
        case ReportType::profitLoss:
            QCOMPARE(reports.rows(ProfitLossReport::rows).toList().at(0).qty, 2 * orders);
            QCOMPARE(reports.rows(ProfitLossReport::rows).toList().at(0).revenue,
                     Money::fromWhole(5 * orders));
            break;
        default:
            QCOMPARE(reports.figure(InvoiceReport::totalCount), orders);
            QCOMPARE(reports.rows(InvoiceReport::rows).size(), orders);
            QCOMPARE(reports.figure(InvoiceReport::totalPaid), Money::fromWhole(5 * orders));
            break;
        }
    }

    // Sales placed at the till one after the other while a report reads a period of many slices: every
    // placement goes through, and the report neither fails on the file being in use nor counts an
    // order or a line twice or not at all.
    void ordersPlacedDuringARead_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("sales, from the lines") << int(ReportType::sales);
        QTest::newRow("invoices, from the orders") << int(ReportType::invoice);
    }

    void ordersPlacedDuringARead() {
        QFETCH(int, type);
        const int orders = 6000;
        {
            SQLite::Transaction writing(DatabaseService::db());
            const QDateTime first(QDate(2025, 3, 2), QTime(0, 0));
            for (int n = 0; n < orders; ++n) {
                storeReportOrder({QStringLiteral("P%1").arg(n),
                                  first.addSecs(60 * n).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                                  {item(QStringLiteral("Tea"), 1, 2), item(QStringLiteral("Tea"), 1, 3)},
                                  5});
            }
            writing.commit();
        }
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(marchFirstWeeks);
        runTask(engine->loadAll());
        OrderService::instance().init();

        // Placed now, so outside the period: the report's figures stay those of the stored orders.
        int placed = 0;
        QStringList failures;
        QTimer till;
        till.setInterval(1);
        connect(&till, &QTimer::timeout, this, [&] {
            Order order;
            order.orderNumber = QStringLiteral("TILL-%1").arg(++placed);
            order.items = {
                OrderLine::fromJson(QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")},
                                                {QStringLiteral("quantity"), 1},
                                                {QStringLiteral("total"), 5.0}})};
            order.subtotal = Money::fromWhole(5);
            order.totalAmount = Money::fromWhole(5);
            order.paymentMethod = QStringLiteral("cash");
            order.status = QStringLiteral("completed");
            try {
                OrderService::instance().addOrder(order);
            } catch (const std::exception& error) {
                failures << QString::fromUtf8(error.what());
            }
        });
        LogCapture log;
        till.start();
        runTask(engine->prepare(static_cast<ReportType>(type)));
        till.stop();

        QCOMPARE(failures, QStringList());
        QVERIFY(placed > 0);
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM orders")),
                 orders + placed);
        QCOMPARE(engine->error(), std::optional<QString>());
        QVERIFY2(!log.mentions(QStringLiteral("failed")), qPrintable(log.lines().join(QLatin1Char('\n'))));
        QVERIFY(engine->isReady(static_cast<ReportType>(type)));
        if (static_cast<ReportType>(type) == ReportType::sales) {
            QCOMPARE(engine->figure(SalesReport::totalOrders), orders);
            QCOMPARE(engine->figure(SalesReport::unitsSold), 2 * orders);
            QCOMPARE(engine->rows(SalesReport::rows).toList().at(0).soldAmount, Money::fromWhole(5 * orders));
        } else {
            QCOMPARE(engine->figure(InvoiceReport::totalCount), orders);
            QCOMPARE(engine->figure(InvoiceReport::totalPaid), Money::fromWhole(5 * orders));
        }
    }

    // The figures of a report are of its period only once made for it: a new range leaves the report
    // unready until it is computed, while a new search leaves the period's figures standing. Waiting
    // for a report computes it; one that cannot be made is given up.
    void readinessFollowsThePeriod() {
        storeReportOrder(
            {QStringLiteral("R1"), at("2025-03-02T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        storeReportOrder(
            {QStringLiteral("R2"), at("2025-04-02T10:00:00.000"), {item(QStringLiteral("Tea"), 2, 30)}, 30});
        ReportsProvider& reports = ready(ReportType::sales);
        QVERIFY(reports.isPeriodReady(ReportType::sales));
        reports.setSearch(QStringLiteral("rice"));
        QVERIFY(reports.isPeriodReady(ReportType::sales));
        settle(ReportType::sales);

        {
            // The reads of the new period wait behind this one.
            HeldReader held;
            reports.setDateRange(DateRange::ofDays(QDate(2025, 4, 1), QDate(2025, 4, 30)));
            QVERIFY(!reports.isPeriodReady(ReportType::sales));
            QVERIFY(!reports.isReady(ReportType::sales));
        }
        QVERIFY(runTask(reports.whenReady(ReportType::sales)));
        QVERIFY(reports.isReady(ReportType::sales));
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money::fromWhole(30));
        QVERIFY(runTask(reports.whenReady(ReportType::sales)));

        DatabaseService::db().exec("DROP TABLE order_lines");
        DatabaseService::db().exec("DROP TABLE orders");
        reports.setDateRange(marchFirstWeeks);
        QVERIFY(!runTask(reports.whenReady(ReportType::sales)));
        QVERIFY(!reports.isPeriodReady(ReportType::sales));
    }

    // A report whose reads ended just before its period was given up is not kept (it would be shown
    // nowhere while the next period's is made); the next period's is then made as asked.
    void reportOfAPeriodGivenUpIsNotKept() {
        storeReportOrder(
            {QStringLiteral("G1"), at("2025-03-02T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        storeReportOrder(
            {QStringLiteral("G2"), at("2025-04-02T10:00:00.000"), {item(QStringLiteral("Tea"), 2, 20)}, 20});
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(marchFirstWeeks);
        runTask(engine->prepare(ReportType::sales));
        QVERIFY(engine->isReady(ReportType::sales));

        engine->setDateRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        bool ended = false;
        QCoro::connect(engine->prepare(ReportType::sales), engine.get(), [&ended] { ended = true; });
        // Its reads end; their answers wait for the event loop while the period is given up.
        waitForTheReader();
        DatabaseService::instance().sideReader().start([](SQLite::Database&) {}).waitForFinished();
        engine->setDateRange(DateRange::ofDays(QDate(2025, 4, 1), QDate(2025, 4, 30)));
        QVERIFY(engine->view(ReportType::sales).table == nullptr);
        QTRY_VERIFY(ended);
        QVERIFY(engine->view(ReportType::sales).table == nullptr);
        QVERIFY(runTask(engine->whenReady(ReportType::sales)));
        QCOMPARE(engine->figure(SalesReport::totalAmount), Money::fromWhole(20));
    }

    // Several callers waiting together for a report of a new period (two exports clicked while it is
    // made, say) all get it: none restarts the ordering of the rows another is waiting for, which made
    // some give up.
    void callersWaitingTogetherAllGetTheReport() {
        storeReportOrder(
            {QStringLiteral("W1"), at("2025-04-02T10:00:00.000"), {item(QStringLiteral("Tea"), 2, 30)}, 30});
        storeReportOrder(
            {QStringLiteral("W2"), at("2025-04-03T10:00:00.000"), {item(QStringLiteral("Rice"), 1, 20)}, 20});
        ReportsProvider& reports =
            ready(ReportType::sales, DateRange::ofDays(QDate(2025, 4, 1), QDate(2025, 4, 2)));
        QList<bool> answers;
        {
            // The reads of the new period wait behind this one.
            HeldReader held;
            reports.setDateRange(DateRange::ofDays(QDate(2025, 4, 1), QDate(2025, 4, 30)));
            for (int caller = 0; caller < 6; ++caller) {
                QCoro::connect(reports.whenReady(ReportType::sales), &reports,
                               [&answers](bool isReady) { answers.append(isReady); });
            }
        }
        QTRY_COMPARE(answers.size(), 6);
        QCOMPARE(answers, QList<bool>(6, true));
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money::fromWhole(50));
    }

    // A load sees what was written since the last one; an unchanged file keeps the rows it made.
    void reloadSeesNewOrders() {
        storeReportOrder(
            {QStringLiteral("N1"), at("2025-03-02T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        ReportsProvider& reports = ready(ReportType::invoice);
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 1);
        runTask(reports.loadAll());
        QVERIFY(reports.isReady(ReportType::invoice));
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 1);
        storeReportOrder(
            {QStringLiteral("N2"), at("2025-03-03T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 1);
        runTask(reports.loadAll());
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 2);
        // A new range is computed from the file at once, without a load (its reads held back here,
        // so that the report is seen unready before they run).
        {
            HeldReader held;
            reports.setDateRange(DateRange::ofDays(QDate(2025, 3, 3), QDate(2025, 3, 3)));
            QVERIFY(!reports.isReady(ReportType::invoice));
        }
        QTRY_VERIFY(reports.isReady(ReportType::invoice));
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 1);
    }

    // The lists a report is made from are read when it is first asked for, from the file as it is
    // then: a report asked for after a report of no list was made shows what was written since, and a
    // load after a later write shows that too.
    void reportAskedLaterSeesItsList_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("inventory, from the products") << int(ReportType::inventory);
        QTest::newRow("purchases") << int(ReportType::purchase);
        QTest::newRow("suppliers, with the purchases") << int(ReportType::supplier);
        QTest::newRow("customers") << int(ReportType::customers);
    }

    void reportAskedLaterSeesItsList() {
        QFETCH(int, type);
        const auto writeOneOfEach = [](int n) {
            const QString name = QStringLiteral("Row %1").arg(n);
            storeReportProduct(name, QStringLiteral("SKU-%1").arg(n), QStringLiteral("Tea"),
                               QStringLiteral("B"), 1, 10);
            const qint64 supplier = storeReportContact(QStringLiteral("suppliers"), name, QStringLiteral("S"),
                                                       QStringLiteral("0300"), QStringLiteral("Lahore"));
            storeReportPurchase({QStringLiteral("PO-%1").arg(n), supplier, name + QStringLiteral(" S"),
                                 at("2025-03-02T00:00:00.000"), 10, 0, 10, QStringLiteral("received"),
                                 at("2025-03-02T00:00:00.000")});
            storeReportContact(QStringLiteral("customers"), name, QStringLiteral("C"), QStringLiteral("0301"),
                               QStringLiteral("Lahore"));
        };
        // Made first: a report of no list.
        ReportsProvider& reports = ready(ReportType::invoice);
        writeOneOfEach(1);
        const auto report = static_cast<ReportType>(type);
        QVERIFY(runTask(reports.whenReady(report)));
        QCOMPARE(reports.exportRowsOf(report).size(), 1);

        writeOneOfEach(2);
        runTask(reports.loadAll());
        QVERIFY(runTask(reports.whenReady(report)));
        QCOMPARE(reports.exportRowsOf(report).size(), 2);
    }

    // Two reports of different lists asked for together both get theirs, and keep them.
    void reportsOfDifferentListsTogether() {
        storeReportPurchase({QStringLiteral("PO-1"), 1, QStringLiteral("S"), at("2025-03-02T00:00:00.000"),
                             10, 0, 10, QStringLiteral("received"), at("2025-03-02T00:00:00.000")});
        storeReportContact(QStringLiteral("customers"), QStringLiteral("Ali"), QStringLiteral("Khan"),
                           QStringLiteral("0301"), QStringLiteral("Lahore"));
        ReportsProvider& reports = ready(ReportType::invoice);
        int ended = 0;
        QCoro::connect(reports.prepare(ReportType::purchase), &reports, [&ended] { ++ended; });
        QCoro::connect(reports.prepare(ReportType::customers), &reports, [&ended] { ++ended; });
        QTRY_COMPARE(ended, 2);
        QVERIFY(reports.isReady(ReportType::purchase));
        QVERIFY(reports.isReady(ReportType::customers));
        QCOMPARE(reports.figure(PurchaseReport::totalCount), 1);
        QCOMPARE(reports.figure(CustomersReport::totalCount), 1);
    }

    // Writes that land while the watched reports are being made (a sale at the till, the sync's
    // marks): a report made before them is made again for the newer state a later read found,
    // without another load, and once the writes stop every report ends ready.
    void watchedReportsFollowWritesDuringTheirLoad_data() {
        QTest::addColumn<int>("writes");
        QTest::newRow("one write") << 1;
        QTest::newRow("a write at every step") << 6;
    }

    void watchedReportsFollowWritesDuringTheirLoad() {
        QFETCH(int, writes);
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 2, 10);
        storeReportOrder(
            ReportOrder{QStringLiteral("O1"), at("2025-03-05T12:00:00.000"), {item(QStringLiteral("Tea"), 1, 5)}, 5});
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(marchFirstWeeks);
        engine->watch(ReportType::sales);
        engine->watch(ReportType::purchase);
        int written = 0;
        const QMetaObject::Connection writer =
            connect(engine.get(), &ReportsProvider::changed, this, [this, &written, writes] {
                if (written < writes &&
                    engine->isReady(ReportType::sales) != engine->isReady(ReportType::purchase)) {
                    ++written;
                    storeReportPurchase({QStringLiteral("PO-%1").arg(written), 1, QStringLiteral("S"),
                                         at("2025-03-02T00:00:00.000"), 10, 0, 10, QStringLiteral("received"),
                                         at("2025-03-02T00:00:00.000")});
                }
            });
        runTask(engine->loadAll());
        QVERIFY(written > 0);
        QTRY_VERIFY(engine->isReady(ReportType::purchase) && engine->isReady(ReportType::sales));
        QCOMPARE(engine->exportRowsOf(ReportType::sales).size(), 1);
        // A write after the engine's last read is seen by the next load.
        disconnect(writer);
        runTask(engine->loadAll());
        QTRY_VERIFY(engine->isReady(ReportType::purchase) && engine->isReady(ReportType::sales));
        QCOMPARE(engine->figure(PurchaseReport::totalCount), written);
    }

    // The chosen category is kept while no products list says it exists ("All" shows meanwhile); a
    // products list read later for another report brings it back, and the watched reports follow.
    void watchedReportsFollowTheCategoryTheProductsBringBack() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 2, 10);
        storeReportPurchase({QStringLiteral("PO-1"), 1, QStringLiteral("S"), at("2025-03-02T00:00:00.000"), 10, 0,
                             10, QStringLiteral("received"), at("2025-03-02T00:00:00.000")});
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(marchFirstWeeks);
        engine->setInventoryCategory(QStringLiteral("Drinks"));
        engine->watch(ReportType::purchase);
        runTask(engine->loadAll());
        QTRY_VERIFY(engine->isReady(ReportType::purchase));
        QVERIFY(runTask(engine->whenReady(ReportType::sales)));
        QCOMPARE(engine->categories(), (QStringList{"All", "Drinks"}));
        QTRY_VERIFY(engine->isReady(ReportType::purchase));
    }
};

QTEST_GUILESS_MAIN(ReportsProviderLoadsTest)
#include "reports_provider_loads_test.moc"
