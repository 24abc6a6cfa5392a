/*
 * Checks the bundles ReportsProvider builds for export against a small shop whose figures can be
 * added up by hand. Each engine test stores the shop in a freshly reset database, sets a date
 * range and perhaps a search on the engine, and then lets bundleOf load, prepare and fetch the
 * report. The expected totals all follow from the rows in storeBundleShop, so changing a quantity,
 * price or date there changes the tables below. File names and subtitles come from static
 * functions and are tested without a database.
 */
#include "core/values/date_range.h"
#include "providers/reports_provider.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

// Lets both types serve as columns of the data tables below.
Q_DECLARE_METATYPE(ReportType)
Q_DECLARE_METATYPE(std::optional<DateRange>)

namespace {

// Takes in ORD-1, ORD-2 and P-1, and leaves out ORD-3 (1 April) and P-2 (1 February).
const DateRange firstWeek = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

// The total is for the whole line, not for one unit: 2 teas at 20 are 10 each.
ReportItem bundleLine(const char* name, int quantity, double total) {
    return ReportItem{QString::fromLatin1(name), quantity, total};
}

// Two sales in the first week of March and one after it; three products; two suppliers with a
// purchase each, one of them in the week; three customers, one of whom bought.
void storeBundleShop() {
    // The last two numbers are cost and stock, which give the inventory's value: 4 x 30 + 10 x 3 +
    // 2 x 0 = 150.
    storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), QStringLiteral("Drinks"),
                       QStringLiteral("Sunrise"), 4, 30);
    storeReportProduct(QStringLiteral("Coffee"), QStringLiteral("C-1"), QStringLiteral("Drinks"),
                       QStringLiteral("Royal"), 10, 3);
    storeReportProduct(QStringLiteral("Sugar"), QStringLiteral("S-1"), QStringLiteral("Pantry"),
                       QStringLiteral("Sweet"), 2, 0);
    ReportOrder first{QStringLiteral("ORD-1"),
                      QStringLiteral("2025-03-02T10:00:00.000"),
                      {bundleLine("Tea", 2, 20), bundleLine("Coffee", 1, 15.5)},
                      35.5};
    // The same name as the customer Ali Khan stored below. The other two orders carry no name, so
    // the customers report has a revenue of 35.50 while sales come to 45.50.
    first.customerName = QStringLiteral("Ali Khan");
    storeReportOrder(first);
    storeReportOrder(
        {QStringLiteral("ORD-2"), QStringLiteral("2025-03-05T12:00:00.000"), {bundleLine("Tea", 1, 10)}, 10});
    storeReportOrder(
        {QStringLiteral("ORD-3"), QStringLiteral("2025-04-01T09:00:00.000"), {bundleLine("Tea", 5, 50)}, 50});
    // The suppliers have to be stored before the purchases, which refer to them by the ids
    // returned here.
    const qint64 north =
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("North"), QStringLiteral("Traders"),
                           QStringLiteral("0300"), QStringLiteral("Lahore"));
    const qint64 south =
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("South"), QStringLiteral("Foods"),
                           QStringLiteral("0301"), QStringLiteral("Multan"));
    storeReportPurchase({QStringLiteral("P-1"), north, QStringLiteral("North Traders"),
                         QStringLiteral("2025-03-03T00:00:00.000"), 100, 60, 40});
    storeReportPurchase({QStringLiteral("P-2"), south, QStringLiteral("South Foods"),
                         QStringLiteral("2025-02-01T00:00:00.000"), 30, 30, 0});
    storeReportContact(QStringLiteral("customers"), QStringLiteral("Ali"), QStringLiteral("Khan"),
                       QStringLiteral("0311"), QStringLiteral("Lahore"));
    storeReportContact(QStringLiteral("customers"), QStringLiteral("Sara"), QStringLiteral("Malik"),
                       QStringLiteral("0312"), QStringLiteral("Karachi"));
    storeReportContact(QStringLiteral("customers"), QStringLiteral("Omar"), QStringLiteral("Butt"),
                       QStringLiteral("0313"), QStringLiteral("Quetta"));
}

} // namespace

// The builder's bundles: the title, rows and summary line of each kind, and the names and
// subtitles its exports take.
class ReportBundleTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

    // The order matters: the data is loaded, then the report is prepared, and only then is the
    // bundle read. Both tasks are run to their end, and their results are not looked at. Range and
    // search have to be set on the engine before this call to count in the bundle.
    static ReportBundle bundleOf(ReportsProvider& engine, ReportType type) {
        runTask(engine.loadAll());
        runTask(engine.prepare(type));
        return engine.reportBundle(type);
    }

private slots:
    // The environment is shared by all tests of the class, so without the reset the shop would be
    // stored again on top of the previous row's and the totals would grow.
    void init() { env.resetDatabase(); }

    void summaries_data() {
        QTest::addColumn<ReportType>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("baseName");

        // Tea and coffee sold in the week, sugar did not: 20 + 15.50 + 10 = 45.50 over two
        // products.
        QTest::newRow("sales") << ReportType::sales << "Sales Report"
                               << "2 products \u2022 Sales 45.50" << 2 << "sales_report";
        QTest::newRow("inventory") << ReportType::inventory << "Inventory Report"
                                   << "3 products \u2022 Stock value 150.00" << 3 << "inventory_report";
        QTest::newRow("purchase") << ReportType::purchase << "Purchase Report"
                                  << "1 purchases \u2022 Total 100.00" << 1 << "purchase_report";
        QTest::newRow("invoice") << ReportType::invoice << "Invoice Report"
                                 << "2 invoices \u2022 Paid 45.50" << 2 << "invoice_report";
        // Every supplier and every purchase, whatever the range.
        QTest::newRow("supplier") << ReportType::supplier << "Supplier Report"
                                  << "2 suppliers \u2022 Purchased 130.00" << 2 << "supplier_report";
        // 45.50 less the cost of 3 teas at 4 and a coffee at 10.
        QTest::newRow("profit and loss") << ReportType::profitLoss << "Profit & Loss"
                                         << "Revenue 45.50 \u2022 Gross profit 23.50" << 2 << "profit_loss";
        // All three registered customers count; the revenue is what they spent in the range.
        QTest::newRow("customers") << ReportType::customers << "Customers Report"
                                   << "3 customers \u2022 Revenue 35.50" << 3 << "customers_report";
        // The average is over the two days that had sales, 45.50 / 2 = 22.75, not over all the
        // days of the range.
        QTest::newRow("daily sales") << ReportType::dailySales << "Daily Sales Summary"
                                     << "2 days \u2022 Avg/day 22.75" << 2 << "daily_sales_summary";
    }

    void summaries() {
        QFETCH(ReportType, type);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QFETCH(int, rows);
        QFETCH(QString, baseName);
        storeBundleShop();
        ReportsProvider engine;
        engine.setDateRange(firstWeek);
        const ReportBundle bundle = bundleOf(engine, type);
        QCOMPARE(bundle.title, title);
        QCOMPARE(bundle.summary, summary);
        QCOMPARE(bundle.rowCount(), rows);
        QCOMPARE(bundle.isEmpty(), false);
        QCOMPARE(bundle.headers(), engine.headersOf(type));
        // Each row of the table expects at least one report row, so reading the first one is valid
        // on both sides.
        QCOMPARE(bundle.row(0), engine.exportRowsOf(type).first());
        QCOMPARE(ReportBundle::baseName(bundle.title), baseName);
    }

    // The profit and loss line is that of its own period, even when the sales report was last made
    // for another one.
    void profitLossAfterAnotherSalesPeriod() {
        storeBundleShop();
        ReportsProvider engine;
        // The wider range adds ORD-3, bringing sales to 95.50. The same engine is used again on
        // purpose: if the profit and loss line took its revenue from that earlier report, it would
        // show 95.50 instead of 45.50.
        engine.setDateRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 4, 30)));
        bundleOf(engine, ReportType::sales);
        engine.setDateRange(firstWeek);
        QCOMPARE(bundleOf(engine, ReportType::profitLoss).summary,
                 QStringLiteral("Revenue 45.50 \u2022 Gross profit 23.50"));
    }

    // A search left on a report screen filters the bundle's rows, not the loaded counts.
    void searchFiltersRows() {
        storeBundleShop();
        ReportsProvider engine;
        engine.setDateRange(firstWeek);
        // Part of a word in small letters is enough to find "Coffee".
        engine.setSearch(QStringLiteral("coff"));
        const ReportBundle sales = bundleOf(engine, ReportType::sales);
        QCOMPARE(sales.rowCount(), 1);
        QCOMPARE(sales.row(0).at(1), QStringLiteral("Coffee"));
        engine.setSearch(QStringLiteral("sara"));
        const ReportBundle customers = bundleOf(engine, ReportType::customers);
        QCOMPARE(customers.rowCount(), 1);
        // One row is left after the search, yet the summary still counts all three customers.
        QVERIFY(customers.summary.startsWith(QStringLiteral("3 customers")));
    }

    // A range without sales still gives a usable bundle: no rows, and a summary line with zeros
    // instead of an empty text.
    void emptyRange() {
        storeBundleShop();
        ReportsProvider engine;
        engine.setDateRange(DateRange::ofDays(QDate(2024, 1, 1), QDate(2024, 1, 2)));
        const ReportBundle bundle = bundleOf(engine, ReportType::sales);
        QVERIFY(bundle.isEmpty());
        QCOMPARE(bundle.summary, QStringLiteral("0 products \u2022 Sales 0.00"));
    }

    void baseNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("baseName");
        // The space, the sign and the second space together become a single underscore, not three.
        QTest::newRow("runs of signs") << "Profit & Loss"
                                       << "profit_loss";
        QTest::newRow("digits kept, capitals lowered") << "Top 10 Items"
                                                       << "top_10_items";
        // An accented letter counts as a sign, so "é " turns into one underscore, and the one at
        // the end of the name is kept rather than trimmed.
        QTest::newRow("letters outside a-z") << "Caf\u00e9 R\u00e9sum\u00e9"
                                             << "caf_r_sum_";
        QTest::newRow("leading sign") << "#1 Report"
                                      << "_1_report";
    }

    void baseNames() {
        QFETCH(QString, title);
        QFETCH(QString, baseName);
        QCOMPARE(ReportBundle::baseName(title), baseName);
    }

    void subtitles_data() {
        QTest::addColumn<std::optional<DateRange>>("range");
        QTest::addColumn<QString>("subtitle");
        // Dates are written day first, with two spaces on either side of the bullet; without a
        // range the separator goes too and the title stands alone.
        QTest::newRow("a range") << std::optional<DateRange>(
                                        DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31)))
                                 << "Profit & Loss  \u2022  01-03-2025 - 31-03-2025";
        QTest::newRow("no range") << std::optional<DateRange>() << "Profit & Loss";
    }

    void subtitles() {
        QFETCH(std::optional<DateRange>, range);
        QFETCH(QString, subtitle);
        QCOMPARE(ReportBundle::subtitle(QStringLiteral("Profit & Loss"), range), subtitle);
    }
};

// A core application is enough here: the tasks need an event loop, but no window or screen is
// used.
QTEST_GUILESS_MAIN(ReportBundleTest)
#include "report_bundle_test.moc"
