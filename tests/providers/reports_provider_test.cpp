/*
 * Checks the report engine's rows, cards and shared state against small hand-written shops. A test
 * usually stores products, contacts, orders or purchases, gets a provider for one report from the
 * base class's `ready`, and compares the rows as displayed texts and the cards as typed figures.
 * Further steps change the search, sort, category or period on that same provider, then wait with
 * `settle` or `prepare` before reading again, since results belong to the state they were made
 * for. The expected numbers are worked out by hand from the stored rows, so changing a fixture
 * means recalculating the rows, totals and margins that depend on it.
 */
#include "models/order.h"
#include "providers/reports/customers_report.h"
#include "providers/reports/daily_sales_report.h"
#include "providers/reports/inventory_report.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports/purchase_report.h"
#include "providers/reports/sales_report.h"
#include "providers/reports/supplier_report.h"
#include "providers/reports_provider.h"
#include "services/database/database_service.h"
#include "support/report_shop.h"
#include "support/report_texts.h"
#include "support/reports_provider_case.h"
#include "support/run_task.h"

#include <QtTest>
#include <optional>

// The report engine against a small shop per report, each with the edge cases of its rules, and the
// state it shares between the screens. Its loads are told in ReportsProviderLoadsTest.
class ReportsProviderTest : public QObject, public ReportsProviderCase {
    Q_OBJECT

private slots:
    // QtTest finds its hooks by name among the private slots moc lists for this class. The shared
    // case is a plain base without slots, so its four steps have to be forwarded from here.
    void initTestCase() { startTests(); }
    void cleanupTestCase() { endTests(); }
    // QtTest runs this before each test function and again before each data row. The tests need
    // it: every row of `rangeEdges` stores an order ORD-1 and expects it to be the one order
    // there, so nothing may remain from the row before.
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // The range holds whole local days: from the first day's midnight up to the next midnight after
    // the last day, whatever the clocks do, and a time stored in UTC counts where its local time falls.
    void rangeEdges_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("inside");

        // The expected results rest on a local zone one hour ahead of UTC in winter, whose clocks
        // change on 30 March and 26 October 2025. So 22:59:59.600Z on 9 March is still
        // 23:59:59.600 that day, while 23:00Z is already midnight of 10 March and falls outside.
        const QDate first(2025, 3, 1);
        const QDate last(2025, 3, 9);
        QTest::newRow("first day at midnight") << at("2025-03-01T00:00:00.000") << first << last << true;
        QTest::newRow("just before the first day") << at("2025-02-28T23:59:59.999") << first << last << false;
        QTest::newRow("last second of the last day")
            << at("2025-03-09T23:59:59.000") << first << last << true;
        // A range ending at 23:59:59 would lose this order. The end has to be the next midnight,
        // itself excluded, for the fractions of the last second to count.
        QTest::newRow("late in the last second") << at("2025-03-09T23:59:59.600") << first << last << true;
        QTest::newRow("midnight after the last day")
            << at("2025-03-10T00:00:00.000") << first << last << false;
        QTest::newRow("UTC, late on the last day") << at("2025-03-09T22:59:59.600Z") << first << last << true;
        QTest::newRow("UTC, already the next day here")
            << at("2025-03-09T23:00:00.000Z") << first << last << false;
        QTest::newRow("UTC, still the day before here")
            << at("2025-02-28T22:30:00.000Z") << first << last << false;
        QTest::newRow("23-hour day, its last moment")
            << at("2025-03-30T23:59:59.600") << QDate(2025, 3, 30) << QDate(2025, 3, 30) << true;
        // Midnight plus 24 hours would be wrong here: this day starts at 23:00Z and lasts 23
        // hours, so such an end would lie at 01:00 local time on 31 March and let this order in.
        QTest::newRow("23-hour day, the next midnight")
            << at("2025-03-31T00:00:00.000") << QDate(2025, 3, 30) << QDate(2025, 3, 30) << false;
        QTest::newRow("25-hour day, its last hour")
            << at("2025-10-26T23:30:00.000") << QDate(2025, 10, 26) << QDate(2025, 10, 26) << true;
        // 22:30Z is 23:30 local time, in the 25th hour of the day. The day starts at 22:00Z on 25
        // October, so an end 24 hours later would fall at 23:00 local time and drop this order.
        QTest::newRow("25-hour day, in UTC before its end")
            << at("2025-10-26T22:30:00.000Z") << QDate(2025, 10, 26) << QDate(2025, 10, 26) << true;
    }

    // Checks each edge twice: on the range itself, then through three reports made from orders, so
    // that the engine's own choice of orders has to agree with `DateRange::contains`.
    void rangeEdges() {
        QFETCH(QString, stored);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, inside);
        storeReportOrder({QStringLiteral("ORD-1"), stored, {item(QStringLiteral("Tea"), 1, 10)}, 10});
        const DateRange range = DateRange::ofDays(first, last);
        // A text without a zone is parsed as local time and one ending in Z as UTC; `toLocalTime`
        // brings both to the clock the range is measured on.
        QCOMPARE(range.contains(QDateTime::fromString(stored, Qt::ISODateWithMs).toLocalTime()), inside);
        // One order with one line makes exactly one row in each of these reports (a product, an
        // invoice, a day), so the row count alone tells whether the order was taken.
        for (const ReportType type : {ReportType::sales, ReportType::invoice, ReportType::dailySales}) {
            ReportsProvider& reports = ready(type, range);
            QCOMPARE(reports.exportRowsOf(type).size(), inside ? 1 : 0);
        }
        QCOMPARE(engine->dateRange()->text(),
                 DateRange::dayText(first) + QStringLiteral(" - ") + DateRange::dayText(last));
    }

    // Covers how order lines gather into sales rows: names that differ in letter case, quantities
    // and amounts stored as texts, a line without a name, products nobody registered, and which
    // figures follow the search.
    void salesRows() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-OLD"), QStringLiteral("Drinks"),
                           QStringLiteral("Sunrise"), 4, 70);
        // Read later: the row takes this one.
        storeReportProduct(QStringLiteral("TEA"), QStringLiteral("T-NEW"), QStringLiteral("Drinks"),
                           QStringLiteral("Royal"), 5, 12);
        // A fractional quantity is cut, not rounded: 2.9 counts as 2. With the 3 of the older
        // order the row shows 5 sold, and 20 + 30 gives its 50.00.
        ReportOrder newest{
            QStringLiteral("O3"), at("2025-03-09T12:00:00.000"), {item(QStringLiteral("TEA"), 2.9, 20)}, 20};
        newest.customerId = 7;
        // Numbers stored as texts are read too, but a quantity text must be a whole number: "3"
        // counts as 3, while "3.5" counts as 0. The Rice row therefore shows 0 sold and still its
        // amount of 5.00.
        ReportOrder older{QStringLiteral("O2"),
                          at("2025-03-08T12:00:00.000"),
                          {item(QStringLiteral("Tea"), QStringLiteral("3"), QStringLiteral("30")),
                           item(QStringLiteral("Rice"), QStringLiteral("3.5"), 5)},
                          35};
        older.customerId = 7;
        // The customer id goes before the name: this order has a name and O3 has none, yet both
        // carry id 7 and count as one customer.
        older.customerName.emplace(QStringLiteral("Anyone"));
        // A line without a product name makes no row and adds no units, but its order still counts
        // among the orders and customers, and its 99 in the total amount.
        ReportOrder unnamed{
            QStringLiteral("O1"), at("2025-03-07T12:00:00.000"), {item(QJsonValue(), 1, 99)}, 99};
        unnamed.customerName.emplace(QStringLiteral("Walk in Customer"));
        const ReportOrder nobody{
            QStringLiteral("O0"), at("2025-03-06T12:00:00.000"), {item(QStringLiteral("Ghost"), 1, 1)}, 1};
        const ReportOrder outside{
            QStringLiteral("O9"), at("2025-03-10T00:00:00.000"), {item(QStringLiteral("Tea"), 50, 500)}, 500};
        for (const ReportOrder& order : {newest, older, unnamed, nobody, outside}) {
            storeReportOrder(order);
        }

        ReportsProvider& reports = ready(ReportType::sales);
        // TEA and Tea share one row. Ghost and Rice match no product, so their SKU, brand and
        // category show a dash and their stock 0.
        QCOMPARE(reportTexts(reports, ReportType::sales),
                 (QList<QStringList>{{"T-NEW", "TEA", "Royal", "Drinks", "5", "50.00", "12"},
                                     {"-", "Rice", "-", "-", "0", "5.00", "0"},
                                     {"-", "Ghost", "-", "-", "1", "1.00", "0"}}));
        QCOMPARE(reports.figure(SalesReport::totalOrders), 4);
        // The sum of the order totals, not of the rows: 20 + 35 + 99 + 1 = 155, while the rows add
        // up to 56 because the nameless line has none.
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money::fromWhole(155));
        // Customer 7 twice, the walk-in named one, and the one without a name.
        QCOMPARE(reports.figure(SalesReport::totalCustomers), 3);
        // 5 TEA + 0 Rice + 1 Ghost; the unit of the nameless line is left out.
        QCOMPARE(reports.figure(SalesReport::unitsSold), 6);

        // A category is searched too; the cards of the period stay, the units follow the rows.
        reports.setSearch(QStringLiteral("DRINK"));
        settle(ReportType::sales);
        QCOMPARE(reportFirstColumn(reports, ReportType::sales), QStringList{QStringLiteral("T-NEW")});
        QCOMPARE(reports.figure(SalesReport::unitsSold), 5);
        QCOMPARE(reports.figure(SalesReport::totalOrders), 4);

        // Amounts sort as numbers, not as their texts.
        reports.setSearch(QString());
        reports.setSort(QStringLiteral("soldAmount"));
        settle(ReportType::sales);
        QCOMPARE(reports.rows(SalesReport::rows).toList().at(0).name, QStringLiteral("Ghost"));
        QCOMPARE(reports.rows(SalesReport::rows).toList().at(2).name, QStringLiteral("TEA"));
    }

    // An order line finds its product by the id it carries (the server's, or the local one of a
    // product sold before it reached the server); by its name only when it carries none. Two products
    // share a name here, at different costs.
    void lineFindsItsProduct_data() {
        // Both id columns are JSON values, not numbers, so that a missing id, a number and a text
        // can each be given as an order line would hold them.
        QTest::addColumn<QJsonValue>("productId");
        QTest::addColumn<QJsonValue>("localProductId"); // the string "second" stands for its local id
        QTest::addColumn<QStringList>("salesRow");
        QTest::addColumn<QStringList>("profitLossRow");
        // An undefined value stands for a field the line does not carry, which is what permits the
        // search by name.
        const QJsonValue none(QJsonValue::Undefined);
        const QStringList first{"B-1", "Biscuit", "Sun", "Snacks", "2", "2,491.84", "10"};
        const QStringList second{"B-2", "Biscuit", "Moon", "Snacks", "2", "2,491.84", "4"};
        const QStringList unknown{"-", "Biscuit", "-", "-", "2", "2,491.84", "0"};
        // Cost is twice the product's 856.42, so 1,712.84; the profit is 2,491.84 - 1,712.84 =
        // 779.00, and 779.00 / 2,491.84 gives 31.3%.
        QTest::newRow("server id") << QJsonValue(501) << none << first
                                   << QStringList{"Biscuit", "2", "2,491.84", "1,712.84", "779.00", "31.3%"};
        // The dearer product costs 2 x 1,832.57 = 3,665.14, more than the line brought in, so
        // profit and margin turn negative. Picking the wrong one of the two products shows at once
        // in these columns.
        QTest::newRow("local id, sold before the product reached the server")
            << none << QJsonValue(QStringLiteral("second")) << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        QTest::newRow("no id: by name, the product read later")
            << none << none << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        // The text "501" looks like the first product's server id but is not a number, so the line
        // counts as having no id and goes by name to the product read later.
        QTest::newRow("a text is no id")
            << QJsonValue(QStringLiteral("501")) << none << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        // An id that finds nothing leaves the line without a product: no SKU, brand or category,
        // stock 0 and cost 0, which makes the whole amount profit. Falling back to the name would
        // charge it the cost of some other product.
        QTest::newRow("server id of no product: never by name")
            << QJsonValue(999) << none << unknown
            << QStringList{"Biscuit", "2", "2,491.84", "0.00", "2,491.84", "100.0%"};
        QTest::newRow("local id of a deleted product")
            << none << QJsonValue(9999) << unknown
            << QStringList{"Biscuit", "2", "2,491.84", "0.00", "2,491.84", "100.0%"};
    }

    // Sends one line through the sales and the profit and loss report, which must agree on the
    // product: the first shows it by SKU and stock, the second by cost.
    void lineFindsItsProduct() {
        QFETCH(QJsonValue, productId);
        QFETCH(QJsonValue, localProductId);
        QFETCH(QStringList, salesRow);
        QFETCH(QStringList, profitLossRow);
        // After the brand come the cost, the stock, the alert level and the server id. The second
        // product is given no server id, so a line can reach it by its local id or its name.
        storeReportProduct(QStringLiteral("Biscuit"), QStringLiteral("B-1"), QStringLiteral("Snacks"),
                           QStringLiteral("Sun"), 856.42, 10, 5, 501);
        const qint64 second =
            storeReportProduct(QStringLiteral("BISCUIT"), QStringLiteral("B-2"), QStringLiteral("Snacks"),
                               QStringLiteral("Moon"), 1832.57, 4);
        // The data rows are built before any product is stored, so they cannot know the local id.
        // The marker is exchanged for the real id here, once the insert has returned it.
        if (localProductId == QJsonValue(QStringLiteral("second"))) {
            localProductId = QJsonValue(second);
        }
        storeReportOrder({QStringLiteral("O1"),
                          at("2025-03-05T10:00:00.000"),
                          {ReportItem{QStringLiteral("Biscuit"), 2, 2491.84, productId, localProductId}},
                          2491.84});
        QCOMPARE(reportTexts(ready(ReportType::sales), ReportType::sales), QList<QStringList>{salesRow});
        QCOMPARE(reportTexts(ready(ReportType::profitLoss), ReportType::profitLoss),
                 QList<QStringList>{profitLossRow});
    }

    // Two products of one name sold in one period: a row each, each with its own SKU, stock, cost
    // and profit; a line without an id joins the product of that name read later.
    void twoProductsOfOneName() {
        const qint64 cheap = storeReportProduct(QStringLiteral("Biscuit"), QStringLiteral("B-1"),
                                                QStringLiteral("Snacks"), QStringLiteral("Sun"), 856.42, 10);
        storeReportProduct(QStringLiteral("Biscuit"), QStringLiteral("B-2"), QStringLiteral("Snacks"),
                           QStringLiteral("Moon"), 1832.57, 4, 5, 502);
        const QJsonValue none(QJsonValue::Undefined);
        // The two kinds of id side by side in one order: the first line carries the cheap
        // product's local id, the second the server id 502 of the dear one. Joining by name would
        // merge them into one row.
        storeReportOrder({QStringLiteral("O2"),
                          at("2025-03-06T10:00:00.000"),
                          {ReportItem{QStringLiteral("Biscuit"), 2, 2491.84, none, cheap},
                           ReportItem{QStringLiteral("Biscuit"), 1, 2000, 502}},
                          4491.84});
        storeReportOrder({QStringLiteral("O1"),
                          at("2025-03-05T10:00:00.000"),
                          {ReportItem{QStringLiteral("biscuit"), 1, 1900}},
                          1900});
        ReportsProvider& reports = ready(ReportType::profitLoss);
        // The second row joins the line with id 502 and the lower-case line without an id: 2,000 +
        // 1,900 = 3,900.00, less 2 x 1,832.57 = 3,665.14, leaves 234.86, or 6.0%.
        QCOMPARE(reportTexts(reports, ReportType::profitLoss),
                 (QList<QStringList>{{"Biscuit", "2", "2,491.84", "1,712.84", "779.00", "31.3%"},
                                     {"Biscuit", "2", "3,900.00", "3,665.14", "234.86", "6.0%"}}));
        QCOMPARE(reports.figure(ProfitLossReport::cogs), Money::fromMinorUnits(171284 + 366514));
        QCOMPARE(reportTexts(ready(ReportType::sales), ReportType::sales),
                 (QList<QStringList>{{"B-1", "Biscuit", "Sun", "Snacks", "2", "2,491.84", "10"},
                                     {"B-2", "Biscuit", "Moon", "Snacks", "2", "3,900.00", "4"}}));
    }

    // Orders are tied to registered customers by name here, with letter case and outer blanks
    // ignored. Covers customers without orders, orders of nobody registered, ties for the top
    // spender, and which cards follow the search.
    void customersRows() {
        storeReportContact(QStringLiteral("customers"), QStringLiteral("Omar"), QStringLiteral("Raza"),
                           QStringLiteral("0300"), QStringLiteral("Lahore"), at("2025-01-01T00:00:00.000"));
        // Without a last name the full name is "Ali " with a blank at its end. The row shows it
        // that way, but the blank must not keep the orders from matching.
        storeReportContact(QStringLiteral("customers"), QStringLiteral("Ali"), QString(),
                           QStringLiteral("0301"), QStringLiteral("Multan"), at("2025-01-02T00:00:00.000"));
        storeReportContact(QStringLiteral("customers"), QStringLiteral("Sana"), QStringLiteral("Khan"),
                           QStringLiteral("0302"), QStringLiteral("Karachi"), at("2025-01-03T00:00:00.000"));
        const auto order = [](const char* number, const char* when, double amount,
                              const std::optional<QString>& name) {
            ReportOrder made{
                QString::fromLatin1(number), at(when), {item(QStringLiteral("Tea"), 1, amount)}, amount};
            made.customerName = name;
            storeReportOrder(made);
        };
        // Matches Sana Khan despite the blanks and the small letters. With C2 she has two orders
        // worth 150.00, the later one on 5 March.
        order("C1", "2025-03-02T10:00:00.000", 100, QStringLiteral("  sana khan "));
        order("C2", "2025-03-05T10:00:00.000", 50, QStringLiteral("SANA KHAN"));
        order("C3", "2025-03-03T10:00:00.000", 150, QStringLiteral("Ali "));
        order("C4", "2025-03-04T10:00:00.000", 70, QStringLiteral("Somebody Else"));
        // A name of blanks counts as no name, like the missing one of C6, and C7 lies before the
        // period. Their amounts of 999 would stand out in any total they slipped into.
        order("C5", "2025-03-04T11:00:00.000", 999, QStringLiteral("   "));
        order("C6", "2025-03-04T12:00:00.000", 999, std::nullopt);
        order("C7", "2025-02-20T10:00:00.000", 999, QStringLiteral("Sana Khan"));

        ReportsProvider& reports = ready(ReportType::customers);
        // The customers registered last come first, and Omar keeps his row although he has no
        // order.
        QCOMPARE(reportTexts(reports, ReportType::customers),
                 (QList<QStringList>{{"Sana Khan", "0302", "Karachi", "2", "150.00", "05 Mar 2025"},
                                     {"Ali ", "0301", "Multan", "1", "150.00", "03 Mar 2025"},
                                     {"Omar Raza", "0300", "Lahore", "0", "0.00", "-"}}));
        QCOMPARE(reports.figure(CustomersReport::totalCount), 3);
        // Every named order of the period, a registered customer's or not.
        QCOMPARE(reports.figure(CustomersReport::totalRevenue), Money::fromWhole(370));
        // Two rows tie at the top: the first shown wins.
        QCOMPARE(reports.figure(CustomersReport::topSpender), QStringLiteral("Sana Khan"));

        // Customers without an order of the period come first by their last order.
        reports.setSort(QStringLiteral("last"));
        settle(ReportType::customers);
        QCOMPARE(
            reportFirstColumn(reports, ReportType::customers),
            (QStringList{QStringLiteral("Omar Raza"), QStringLiteral("Ali "), QStringLiteral("Sana Khan")}));
        // The tie at 150.00 now goes to Ali, because sorting by the last order puts him above
        // Sana. The top spender depends on the order shown, not on the amounts alone.
        QCOMPARE(reports.figure(CustomersReport::topSpender), QStringLiteral("Ali "));

        reports.setSearch(QStringLiteral("lahore"));
        settle(ReportType::customers);
        QCOMPARE(reportFirstColumn(reports, ReportType::customers), QStringList{QStringLiteral("Omar Raza")});
        // The one row left has spent nothing, and a customer without spending is no top spender.
        // The revenue card stays at the period's 370, whatever is searched.
        QCOMPARE(reports.figure(CustomersReport::topSpender), QStringLiteral("-"));
        QCOMPARE(reports.figure(CustomersReport::totalRevenue), Money::fromWhole(370));
    }

    // Covers how orders fall into local days and payment columns, and that the cards of this
    // report follow the search, unlike the revenue of the customers report.
    void dailySalesRows() {
        const auto order = [](const char* number, const char* when, double amount, const char* method) {
            ReportOrder made{
                QString::fromLatin1(number), at(when), {item(QStringLiteral("Tea"), 1, amount)}, amount};
            made.paymentMethod = QString::fromLatin1(method);
            storeReportOrder(made);
        };
        // Two minutes lie between this order and D2, but midnight falls between them, so they
        // belong to different rows.
        order("D1", "2025-03-02T23:59:00.000", 10, "Cash");
        order("D2", "2025-03-03T00:01:00.000", 20, "JazzCash");
        order("D3", "2025-03-03T09:00:00.000", 30, "Card");
        order("D4", "2025-03-03T10:00:00.000", 40, "EasyPaisa");
        // An order of nothing still makes its day count: the report covers three days, and the
        // average is taken over all three.
        order("D5", "2025-03-05T10:00:00.000", 0, "Cash");

        ReportsProvider& reports = ready(ReportType::dailySales);
        // For 3 March the cash column holds the 20 of D2, whose method has "Cash" within a longer
        // word, and the card column the 30 of D3. The 40 of D4 is in neither, so the two columns
        // need not add up to the day's 90.00.
        QCOMPARE(reportTexts(reports, ReportType::dailySales),
                 (QList<QStringList>{{"05 Mar 2025", "1", "0.00", "0.00", "0.00"},
                                     {"03 Mar 2025", "3", "90.00", "20.00", "30.00"},
                                     {"02 Mar 2025", "1", "10.00", "10.00", "0.00"}}));
        QCOMPARE(reports.figure(DailySalesReport::daysCovered), 3);
        QCOMPARE(reports.figure(DailySalesReport::bestDay), QStringLiteral("03 Mar 2025"));
        // 100 over 3 days is 33.33, given in minor units; days of the period without an order do
        // not lower the average.
        QCOMPARE(reports.figure(DailySalesReport::averagePerDay), Money::fromMinorUnits(3333));

        reports.setSearch(QStringLiteral("Mar"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.figure(DailySalesReport::daysCovered), 3);
        // The search looks at the date as shown, not at what was sold, so "tea" finds nothing
        // although every order holds Tea. With no day left the average must come out as zero
        // instead of dividing by zero.
        reports.setSearch(QStringLiteral("tea"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.rows(DailySalesReport::rows).size(), 0);
        QCOMPARE(reports.figure(DailySalesReport::daysCovered), 0);
        QCOMPARE(reports.figure(DailySalesReport::bestDay), QStringLiteral("-"));
        QCOMPARE(reports.figure(DailySalesReport::averagePerDay), Money());
    }

    // Equal best days: the newest in the default order, the oldest once sorted by the date.
    void dailyBestDayTies() {
        // The older day is stored first, so the newest day wins below because of the report's own
        // order and not the order of writing.
        for (const char* when : {"2025-03-02T10:00:00.000", "2025-03-04T10:00:00.000"}) {
            storeReportOrder({QString::fromLatin1(when), at(when), {item(QStringLiteral("Tea"), 1, 5)}, 5});
        }
        ReportsProvider& reports = ready(ReportType::dailySales);
        QCOMPARE(reports.figure(DailySalesReport::bestDay), QStringLiteral("04 Mar 2025"));
        reports.setSort(QStringLiteral("date"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.figure(DailySalesReport::bestDay), QStringLiteral("02 Mar 2025"));
    }

    // Covers the stock status at its limits, negative stock, and how category, search and sorting
    // narrow or order the rows while the cards keep describing all products.
    void inventoryRows() {
        storeReportProduct(QStringLiteral("At alert"), QStringLiteral("S1"), QStringLiteral("Snacks"),
                           QStringLiteral("B"), 2, 5, 5);
        storeReportProduct(QStringLiteral("Above"), QStringLiteral("S2"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 2, 6, 5);
        storeReportProduct(QStringLiteral("No alert"), QStringLiteral("S3"), QString(), QStringLiteral("B"),
                           2, 1, 0);
        storeReportProduct(QStringLiteral("Owed"), QStringLiteral("S4"), QStringLiteral("Snacks"),
                           QStringLiteral("B"), 100, -3, 5);
        ReportsProvider& reports = ready(ReportType::inventory);
        // A stock equal to the alert level is already low (5 at 5), one above it is not (6 at 5),
        // and an owed stock of -3 is out of stock. The value is stock times cost, so the owed
        // pieces count as -300.00.
        QCOMPARE(
            reportTexts(reports, ReportType::inventory),
            (QList<QStringList>{{"S1", "At alert", "Snacks", "B", "5", "2.00", "10.00", "Low Stock"},
                                {"S2", "Above", "Drinks", "B", "6", "2.00", "12.00", "In Stock"},
                                {"S3", "No alert", "", "B", "1", "2.00", "2.00", "In Stock"},
                                {"S4", "Owed", "Snacks", "B", "-3", "100.00", "-300.00", "Out of Stock"}}));
        // Categories are listed in the order the products first bring them, behind the fixed
        // "All"; the product without a category adds no entry.
        QCOMPARE(reports.categories(), (QStringList{"All", "Snacks", "Drinks"}));
        QCOMPARE(reports.figure(InventoryReport::totalProducts), 4);
        // Only S1 counts: S4 is also under its alert level, but being out of stock it is not low
        // as well.
        QCOMPARE(reports.figure(InventoryReport::lowStockCount), 1);
        // 10 + 12 + 2 - 300 = -276; the negative value is kept in the sum.
        QCOMPARE(reports.figure(InventoryReport::totalStockValue), Money::fromWhole(-276));

        // Both filters apply together: Snacks leaves S1 and S4, and "owe" then leaves S4. The two
        // cards still cover the four products.
        reports.setInventoryCategory(QStringLiteral("Snacks"));
        reports.setSearch(QStringLiteral("owe"));
        settle(ReportType::inventory);
        QCOMPARE(reportFirstColumn(reports, ReportType::inventory), QStringList{QStringLiteral("S4")});
        QCOMPARE(reports.figure(InventoryReport::totalProducts), 4);
        QCOMPARE(reports.figure(InventoryReport::totalStockValue), Money::fromWhole(-276));

        reports.setSearch(QString());
        reports.setInventoryCategory(QStringLiteral("All"));
        reports.setSort(QStringLiteral("status"));
        settle(ReportType::inventory);
        // In Stock, Low Stock, Out of Stock. S2 and S3 share a status and keep the order they had
        // before the sort.
        QCOMPARE(reportFirstColumn(reports, ReportType::inventory),
                 (QStringList{QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S1"),
                              QStringLiteral("S4")}));

        // A category no product carries any more shows every product.
        reports.setInventoryCategory(QStringLiteral("Frozen"));
        settle(ReportType::inventory);
        QCOMPARE(reports.rows(InventoryReport::rows).size(), 4);
    }

    // Categories and brands are read once per distinct text: the word "null" older builds stored
    // still reads as none, and a text outside ASCII reads back whole.
    void categoryAndBrandTexts() {
        storeReportProduct(QStringLiteral("Old"), QStringLiteral("S1"), QStringLiteral("null"),
                           QStringLiteral("null"), 1, 1, 0);
        storeReportProduct(QStringLiteral("Chai"), QStringLiteral("S2"), QStringLiteral("مشروبات"),
                           QStringLiteral("Tapal"), 1, 1, 0);
        storeReportProduct(QStringLiteral("Doodh Patti"), QStringLiteral("S3"), QStringLiteral("مشروبات"),
                           QStringLiteral("null brand"), 1, 1, 0);
        storeReportProduct(QStringLiteral("Rusk"), QStringLiteral("S4"), QStringLiteral("Snacks"),
                           QStringLiteral("Tapal"), 1, 1, 0);
        ReportsProvider& reports = ready(ReportType::inventory);
        const QList<QStringList> rows = reportTexts(reports, ReportType::inventory);
        QCOMPARE(rows.size(), 4);
        // Only a text that is the word "null" as a whole reads as none; "null brand" two rows
        // further down is a real brand and stays.
        QCOMPARE(rows.at(0).mid(0, 4), (QStringList{"S1", "Old", "", ""}));
        QCOMPARE(rows.at(1).mid(0, 4), (QStringList{"S2", "Chai", "مشروبات", "Tapal"}));
        QCOMPARE(rows.at(2).mid(0, 4), (QStringList{"S3", "Doodh Patti", "مشروبات", "null brand"}));
        QCOMPARE(rows.at(3).mid(0, 4), (QStringList{"S4", "Rusk", "Snacks", "Tapal"}));
        // The category two products share is listed once, and the stored "null" does not become a
        // choice.
        QCOMPARE(reports.categories(), (QStringList{"All", "مشروبات", "Snacks"}));
    }

    // Covers cost and margin per product, including a free item, an unknown product and a loss,
    // and cards whose revenue comes from the orders rather than from the rows.
    void profitLossRows() {
        storeReportProduct(QStringLiteral("Cola"), QStringLiteral("C"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 2, 10);
        storeReportProduct(QStringLiteral("Sample"), QStringLiteral("F"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 5, 10);
        storeReportProduct(QStringLiteral("Green Tea"), QStringLiteral("G"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 9, 10);
        storeReportProduct(QStringLiteral("Tea bags"), QStringLiteral("TB"), QStringLiteral("Drinks"),
                           QStringLiteral("B"), 1, 10);
        // Newest first: "Cola" names the row; a discount makes the order's total smaller than its lines.
        storeReportOrder({QStringLiteral("P2"),
                          at("2025-03-05T10:00:00.000"),
                          {item(QStringLiteral("Cola"), 2, 10), item(QStringLiteral("Sample"), 1, 0),
                           item(QStringLiteral("Green Tea"), 1, 8)},
                          15});
        storeReportOrder({QStringLiteral("P1"),
                          at("2025-03-04T10:00:00.000"),
                          {item(QStringLiteral("COLA"), 3, 15), item(QStringLiteral("Mystery"), 1, 8),
                           item(QJsonValue(), 1, 5), item(QStringLiteral("Tea bags"), 2, 4)},
                          32});
        storeReportPurchase({QStringLiteral("PO-1"), 1, QStringLiteral("Supplier"),
                             at("2025-03-02T00:00:00.000"), 500, 0, 500});
        storeReportPurchase({QStringLiteral("PO-2"), 1, QStringLiteral("Supplier"),
                             at("2025-03-10T00:00:00.000"), 900, 0, 900});

        ReportsProvider& reports = ready(ReportType::profitLoss);
        // Cola joins both spellings: 5 sold for 25.00 at a cost of 10.00. Sample was given away,
        // so its margin reads 0.0% in place of a division by zero. Mystery has no product and thus
        // no cost. The nameless line worth 5 gets no row.
        QCOMPARE(reportTexts(reports, ReportType::profitLoss),
                 (QList<QStringList>{{"Cola", "5", "25.00", "10.00", "15.00", "60.0%"},
                                     {"Sample", "1", "0.00", "5.00", "-5.00", "0.0%"},
                                     {"Green Tea", "1", "8.00", "9.00", "-1.00", "-12.5%"},
                                     {"Mystery", "1", "8.00", "0.00", "8.00", "100.0%"},
                                     {"Tea bags", "2", "4.00", "2.00", "2.00", "50.0%"}}));
        // The order totals 15 + 32, so the discount of 3 on P2 and the nameless line are both
        // taken in; the rows' revenue adds up to 45 instead.
        QCOMPARE(reports.figure(ProfitLossReport::salesTotal), Money::fromWhole(47));
        QCOMPARE(reports.figure(ProfitLossReport::cogs), Money::fromWhole(26));
        // 47 of sales less the cost of 10 + 5 + 9 + 0 + 2 = 26. The rows' own profits add up to
        // 19, so the card cannot be taken from them. The margin is 21 / 47, or 44.7%.
        QCOMPARE(reports.figure(ProfitLossReport::grossProfit), Money::fromWhole(21));
        QCOMPARE(QString::number(reports.figure(ProfitLossReport::grossMargin), 'f', 1),
                 QStringLiteral("44.7"));
        // PO-2 is dated the day after the period ends and stays out.
        QCOMPARE(reports.figure(ProfitLossReport::purchaseTotal), Money::fromWhole(500));

        // A leading blank is part of what is sought.
        reports.setSearch(QStringLiteral(" tea"));
        settle(ReportType::profitLoss);
        QCOMPARE(reportFirstColumn(reports, ReportType::profitLoss),
                 QStringList{QStringLiteral("Green Tea")});
        // Blanks alone count as no search, so the five rows return, even though " tea" above kept
        // its blank and for that reason passed over "Tea bags".
        reports.setSearch(QStringLiteral("   "));
        settle(ReportType::profitLoss);
        QCOMPARE(reports.rows(ProfitLossReport::rows).size(), 5);
        QCOMPARE(reports.figure(ProfitLossReport::cogs), Money::fromWhole(26));
    }

    // The profit and loss report's revenue and purchases are of the period it was made for, never
    // those of the sales and the purchase report of earlier screens: these are let go with their
    // period, and show the new period's once made for it.
    void profitLossTotalsAreOfItsOwnPeriod() {
        storeReportOrder(
            {QStringLiteral("A1"), at("2025-03-04T10:00:00.000"), {item(QStringLiteral("Cola"), 1, 32)}, 32});
        storeReportOrder(
            {QStringLiteral("B1"), at("2025-03-20T10:00:00.000"), {item(QStringLiteral("Cola"), 1, 15)}, 15});
        storeReportPurchase(
            {QStringLiteral("PO-A"), 1, QStringLiteral("S"), at("2025-03-03T00:00:00.000"), 700, 0, 0});
        storeReportPurchase(
            {QStringLiteral("PO-B"), 1, QStringLiteral("S"), at("2025-03-16T00:00:00.000"), 90, 0, 0});
        // A1 and PO-A fall in this week, B1 and PO-B in the later one. The amounts 32, 700, 15 and
        // 90 all differ, so a figure carried over from the wrong period is recognised by its
        // value.
        const DateRange firstWeek = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 7));
        ReportsProvider& reports = ready(ReportType::sales, firstWeek);
        reports.watch(ReportType::purchase);
        runTask(reports.prepare(ReportType::purchase));
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money::fromWhole(32));
        QCOMPARE(reports.figure(PurchaseReport::totalAmount), Money::fromWhole(700));
        // Unwatched before the range changes, so that the new period is not made for these two as
        // well. The checks below need them unready while the profit and loss report is ready.
        reports.unwatch(ReportType::sales);
        reports.unwatch(ReportType::purchase);

        reports.setDateRange(DateRange::ofDays(QDate(2025, 3, 15), QDate(2025, 3, 21)));
        reports.watch(ReportType::profitLoss);
        runTask(reports.prepare(ReportType::profitLoss));
        QCOMPARE(reports.figure(ProfitLossReport::salesTotal), Money::fromWhole(15));
        QCOMPARE(reports.figure(ProfitLossReport::purchaseTotal), Money::fromWhole(90));
        QVERIFY(!reports.isPeriodReady(ReportType::sales));
        QVERIFY(!reports.isPeriodReady(ReportType::purchase));
        // A report let go shows an empty amount, not the 32 of the earlier week.
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money());
        runTask(reports.prepare(ReportType::sales));
        runTask(reports.prepare(ReportType::purchase));
        QCOMPARE(reports.figure(SalesReport::totalAmount), Money::fromWhole(15));
        QCOMPARE(reports.figure(PurchaseReport::totalAmount), Money::fromWhole(90));
        // Making the sales report afterwards must leave the profit and loss figures as they were.
        QCOMPARE(reports.figure(ProfitLossReport::salesTotal), Money::fromWhole(15));
        reports.unwatch(ReportType::profitLoss);
    }

    // Purchases belong to a period by their own date, not by when they were recorded. Both rows
    // shown were recorded in February, before the period, while PO-C was recorded inside it and is
    // left out.
    void purchaseRows() {
        storeReportPurchase({QStringLiteral("PO-A"), 1, QStringLiteral("Zed"), at("2025-03-01T00:00:00.000"),
                             100, 40, 60, QStringLiteral("Pending"), at("2025-02-01T00:00:00.000")});
        storeReportPurchase({QString(), 2, QStringLiteral("amber"), at("2025-03-09T23:59:59.600"), 50, 50, 0,
                             QStringLiteral("Received"), at("2025-02-02T00:00:00.000")});
        // Recorded inside the range, dated after it.
        storeReportPurchase({QStringLiteral("PO-C"), 3, QStringLiteral("Yak"), at("2025-03-10T00:00:00.000"),
                             70, 0, 70, QStringLiteral("Pending"), at("2025-03-05T00:00:00.000")});
        ReportsProvider& reports = ready(ReportType::purchase);
        QCOMPARE(reportTexts(reports, ReportType::purchase),
                 (QList<QStringList>{{"", "amber", "09 Mar 2025", "50.00", "50.00", "0.00", "Received"},
                                     {"PO-A", "Zed", "01 Mar 2025", "100.00", "40.00", "60.00", "Pending"}}));
        QCOMPARE(reports.figure(PurchaseReport::totalCount), 2);
        QCOMPARE(reports.figure(PurchaseReport::totalAmount), Money::fromWhole(150));
        QCOMPARE(reports.figure(PurchaseReport::totalDue), Money::fromWhole(60));

        reports.setSort(QStringLiteral("supplier"));
        settle(ReportType::purchase);
        // Suppliers sort with letter case ignored: "amber" comes before "Zed", whereas by plain
        // character codes the capital Z would go first. The first column is empty because that
        // purchase has no reference.
        QCOMPARE(reportFirstColumn(reports, ReportType::purchase),
                 (QStringList{QString(), QStringLiteral("PO-A")}));
        reports.setSearch(QStringLiteral("PEND"));
        settle(ReportType::purchase);
        QCOMPARE(reportFirstColumn(reports, ReportType::purchase), QStringList{QStringLiteral("PO-A")});
        QCOMPARE(reports.figure(PurchaseReport::totalDue), Money::fromWhole(60));
    }

    // Covers how a supplier finds its purchases: by its local id, failing that by its server id,
    // and by name when neither id finds one. The first way that finds any decides, and the results
    // are not added together.
    void supplierRows() {
        const qint64 a =
            storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Ahmed"),
                               QStringLiteral("Traders"), QStringLiteral("1"), QStringLiteral("Lahore"),
                               at("2025-01-01T00:00:00.000"), QStringLiteral("a@x.pk"));
        // B's server id is A's local id; B has no purchase under its own id.
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Bilal"), QStringLiteral("Co"),
                           QStringLiteral("2"), QStringLiteral("Multan"), at("2025-01-02T00:00:00.000"),
                           QVariant(), a);
        const qint64 c = storeReportContact(
            QStringLiteral("suppliers"), QStringLiteral("Chand"), QStringLiteral("Foods"),
            QStringLiteral("3"), QStringLiteral("Karachi"), at("2025-01-03T00:00:00.000"), QVariant(), 5000);
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Dua"), QString(), QStringLiteral("4"),
                           QStringLiteral("Quetta"), at("2025-01-04T00:00:00.000"));
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Empty"), QStringLiteral("Hands"),
                           QStringLiteral("5"), QStringLiteral("Sialkot"), at("2025-01-05T00:00:00.000"));
        // The purchases are dated 2024, far outside the period the other reports use: this report
        // counts a supplier's purchases whatever their date. P1 is found by Ahmed through his
        // local id and by Bilal through his equal server id.
        storeReportPurchase(
            {QStringLiteral("P1"), a, QStringLiteral("whatever"), at("2024-01-01T00:00:00.000"), 100, 0, 10});
        // C's purchases under its local id count; those under its server id do not add to them.
        storeReportPurchase({QStringLiteral("P2"), c, QStringLiteral("Chand Foods"),
                             at("2024-01-01T00:00:00.000"), 30, 0, 3});
        storeReportPurchase({QStringLiteral("P3"), 5000, QStringLiteral("Chand Foods"),
                             at("2024-01-01T00:00:00.000"), 70, 0, 7});
        // Matched by name alone, letter case aside; the last name is empty, so the name ends in a blank.
        storeReportPurchase(
            {QStringLiteral("P4"), 777, QStringLiteral("DUA "), at("2024-01-01T00:00:00.000"), 40, 0, 4});
        // A deleted supplier's purchase still counts in the card.
        storeReportPurchase(
            {QStringLiteral("P5"), 888, QStringLiteral("Gone Away"), at("2024-01-01T00:00:00.000"), 9, 0, 9});

        ReportsProvider& reports = ready(ReportType::supplier);
        // The suppliers registered last come first, and one without purchases still has its row.
        // Chand shows 30.00, not 100.00, since the 70 under the server id is left aside once the
        // local id has found something.
        QCOMPARE(reportTexts(reports, ReportType::supplier),
                 (QList<QStringList>{{"Empty Hands", "5", "", "Sialkot", "0.00", "0.00"},
                                     {"Dua ", "4", "", "Quetta", "40.00", "4.00"},
                                     {"Chand Foods", "3", "", "Karachi", "30.00", "3.00"},
                                     {"Bilal Co", "2", "", "Multan", "100.00", "10.00"},
                                     {"Ahmed Traders", "1", "a@x.pk", "Lahore", "100.00", "10.00"}}));
        QCOMPARE(reports.figure(SupplierReport::totalCount), 5);
        // Each purchase counts once: 100 + 30 + 70 + 40 + 9 = 249. The rows add up to 270, because
        // P1 shows for two suppliers while P3 and P5 show for none, so this card cannot be summed
        // from the rows.
        QCOMPARE(reports.figure(SupplierReport::totalPurchased), Money::fromWhole(249));
        reports.setSearch(QStringLiteral("a@x"));
        settle(ReportType::supplier);
        QCOMPARE(reportFirstColumn(reports, ReportType::supplier),
                 QStringList{QStringLiteral("Ahmed Traders")});
    }

    // The export columns of every report, in their order (Sales and Inventory differ in the places of
    // Brand and Category), and the reports' titles.
    void exportHeaders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        const auto row = [](ReportType type, const char* title, const QStringList& headers) {
            // The type travels as an int, which QtTest's data table knows already, and the title
            // doubles as the name of the data row.
            QTest::newRow(title) << static_cast<int>(type) << QString::fromUtf8(title) << headers;
        };
        row(ReportType::sales, "Sales Report",
            {"SKU", "Product Name", "Brand", "Category", "Sold Qty", "Sold Amount", "Instock Qty"});
        row(ReportType::customers, "Customers Report",
            {"Name", "Phone", "City", "Total Orders", "Total Spent", "Last Order"});
        row(ReportType::dailySales, "Daily Sales Summary", {"Date", "Orders", "Total Sales", "Cash", "Card"});
        row(ReportType::inventory, "Inventory Report",
            {"SKU", "Product Name", "Category", "Brand", "Quantity", "Cost Price", "Stock Value", "Status"});
        row(ReportType::invoice, "Invoice Report",
            {"Invoice No", "Customer", "Date", "Amount", "Payment", "Status"});
        row(ReportType::profitLoss, "Profit & Loss",
            {"Product Name", "Qty Sold", "Revenue", "Cost (COGS)", "Profit", "Margin %"});
        row(ReportType::purchase, "Purchase Report",
            {"Reference", "Supplier", "Date", "Total Amount", "Paid", "Due", "Status"});
        row(ReportType::supplier, "Supplier Report",
            {"Name", "Phone", "Email", "City", "Total Purchased", "Due Amount"});
    }

    void exportHeaders() {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QStringList, headers);
        // A fresh engine with no load and no period set: the headers have to be known before any
        // data is read.
        ReportsProvider reports;
        QCOMPARE(reports.headersOf(static_cast<ReportType>(type)), headers);
        QCOMPARE(ReportTypes::title(static_cast<ReportType>(type)), title);
    }

    // The sort key and the search text are the engine's: shared by every report and kept.
    void sortAndSearchState() {
        engine = std::make_unique<ReportsProvider>();
        QCOMPARE(engine->sortKey(), QString());
        // The first choice of a key sorts ascending, and choosing the same key again turns the
        // direction round.
        engine->setSort(QStringLiteral("name"));
        QVERIFY(engine->sortAscending());
        engine->setSort(QStringLiteral("name"));
        QVERIFY(!engine->sortAscending());
        engine->setSort(QStringLiteral("name"));
        QVERIFY(engine->sortAscending());
        // Leaves "name" descending before the key changes, so that the ascending order checked
        // next shows that a new key starts afresh and does not inherit the direction.
        engine->setSort(QStringLiteral("name"));
        engine->setSort(QStringLiteral("city"));
        QCOMPARE(engine->sortKey(), QStringLiteral("city"));
        QVERIFY(engine->sortAscending());
        engine->setSearch(QStringLiteral("  Tea "));
        // The text is kept as typed, blanks included, since a leading blank takes part in the
        // search.
        QCOMPARE(engine->searchQuery(), QStringLiteral("  Tea "));
        // The default range: the 31 days up to today.
        QCOMPARE(engine->dateRange()->last, QDate::currentDate());
        QCOMPARE(engine->dateRange()->first, QDate::currentDate().addDays(-30));
    }
};

// Builds a `main` with a core application and no GUI, enough for the event loop the engine's tasks
// run on. The moc output is included after it because a `Q_OBJECT` class declared in a .cpp file
// has no header through which its meta-object code could be built.
QTEST_GUILESS_MAIN(ReportsProviderTest)
#include "reports_provider_test.moc"
