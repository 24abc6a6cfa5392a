#include "core/values/date_range.h"
#include "models/order.h"
#include "providers/reports_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/order_service.h"
#include "support/held_reader.h"
#include "support/local_zone_override.h"
#include "support/log_capture.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QTimer>
#include <QtTest>
#include <SQLiteCpp/Transaction.h>
#include <ctime>
#include <optional>

namespace {

const DateRange marchFirstWeeks = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

QString at(const char* text) {
    return QString::fromLatin1(text);
}

ReportItem item(const QJsonValue& name, const QJsonValue& quantity, const QJsonValue& total) {
    return ReportItem{name, quantity, total};
}

// Each shown row as its export texts.
QList<QStringList> shownTexts(ReportsProvider& engine, ReportType type) {
    return engine.exportRowsOf(type);
}

QStringList firstColumn(ReportsProvider& engine, ReportType type) {
    QStringList texts;
    for (const QStringList& row : engine.exportRowsOf(type)) {
        texts << row.first();
    }
    return texts;
}

} // namespace

// The report engine against a small shop per report, each with the edge cases of its rules; the
// state it shares between the screens; and its loads.
class ReportsProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::optional<LocalZoneOverride> zone;
    std::unique_ptr<ReportsProvider> engine;

    ReportsProvider& ready(ReportType type, const std::optional<DateRange>& range = marchFirstWeeks) {
        engine = std::make_unique<ReportsProvider>();
        if (range) {
            engine->setDateRange(*range);
        }
        engine->watch(type);
        runTask(engine->loadAll());
        runTask(engine->prepare(type));
        return *engine;
    }

    // After a change of the search, the sort or the category: the shown rows follow off the
    // interface thread.
    void settle(ReportType type) { QTRY_VERIFY(engine->isReady(type)); }

private slots:
    void initTestCase() {
        // A zone whose clocks change: 30 March 2025 has 23 hours, 26 October 2025 has 25.
        zone.emplace("Europe/Berlin");
    }

    void cleanupTestCase() { zone.reset(); }

    void init() { env.resetDatabase(); }
    void cleanup() { engine.reset(); }

    // The range holds whole local days: from the first day's midnight up to the next midnight after
    // the last day, whatever the clocks do, and a time stored in UTC counts where its local time falls.
    void rangeEdges_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("inside");

        const QDate first(2025, 3, 1);
        const QDate last(2025, 3, 9);
        QTest::newRow("first day at midnight") << at("2025-03-01T00:00:00.000") << first << last << true;
        QTest::newRow("just before the first day") << at("2025-02-28T23:59:59.999") << first << last << false;
        QTest::newRow("last second of the last day")
            << at("2025-03-09T23:59:59.000") << first << last << true;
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
        QTest::newRow("23-hour day, the next midnight")
            << at("2025-03-31T00:00:00.000") << QDate(2025, 3, 30) << QDate(2025, 3, 30) << false;
        QTest::newRow("25-hour day, its last hour")
            << at("2025-10-26T23:30:00.000") << QDate(2025, 10, 26) << QDate(2025, 10, 26) << true;
        QTest::newRow("25-hour day, in UTC before its end")
            << at("2025-10-26T22:30:00.000Z") << QDate(2025, 10, 26) << QDate(2025, 10, 26) << true;
    }

    void rangeEdges() {
        QFETCH(QString, stored);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, inside);
        storeReportOrder({QStringLiteral("ORD-1"), stored, {item(QStringLiteral("Tea"), 1, 10)}, 10});
        const DateRange range = DateRange::ofDays(first, last);
        QCOMPARE(range.contains(QDateTime::fromString(stored, Qt::ISODateWithMs).toLocalTime()), inside);
        for (const ReportType type : {ReportType::sales, ReportType::invoice, ReportType::dailySales}) {
            ReportsProvider& reports = ready(type, range);
            QCOMPARE(reports.exportRowsOf(type).size(), inside ? 1 : 0);
        }
        QCOMPARE(engine->dateRange()->text(),
                 DateRange::dayText(first) + QStringLiteral(" - ") + DateRange::dayText(last));
    }

    void salesRows() {
        storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-OLD"), QStringLiteral("Drinks"),
                           QStringLiteral("Sunrise"), 4, 70);
        // Read later: the row takes this one.
        storeReportProduct(QStringLiteral("TEA"), QStringLiteral("T-NEW"), QStringLiteral("Drinks"),
                           QStringLiteral("Royal"), 5, 12);
        ReportOrder newest{
            QStringLiteral("O3"), at("2025-03-09T12:00:00.000"), {item(QStringLiteral("TEA"), 2.9, 20)}, 20};
        newest.customerId = 7;
        ReportOrder older{QStringLiteral("O2"),
                          at("2025-03-08T12:00:00.000"),
                          {item(QStringLiteral("Tea"), QStringLiteral("3"), QStringLiteral("30")),
                           item(QStringLiteral("Rice"), QStringLiteral("3.5"), 5)},
                          35};
        older.customerId = 7;
        older.customerName = QStringLiteral("Anyone");
        ReportOrder unnamed{
            QStringLiteral("O1"), at("2025-03-07T12:00:00.000"), {item(QJsonValue(), 1, 99)}, 99};
        unnamed.customerName = QStringLiteral("Walk in Customer");
        const ReportOrder nobody{
            QStringLiteral("O0"), at("2025-03-06T12:00:00.000"), {item(QStringLiteral("Ghost"), 1, 1)}, 1};
        const ReportOrder outside{
            QStringLiteral("O9"), at("2025-03-10T00:00:00.000"), {item(QStringLiteral("Tea"), 50, 500)}, 500};
        for (const ReportOrder& order : {newest, older, unnamed, nobody, outside}) {
            storeReportOrder(order);
        }

        ReportsProvider& reports = ready(ReportType::sales);
        QCOMPARE(shownTexts(reports, ReportType::sales),
                 (QList<QStringList>{{"T-NEW", "TEA", "Royal", "Drinks", "5", "50.00", "12"},
                                     {"-", "Rice", "-", "-", "0", "5.00", "0"},
                                     {"-", "Ghost", "-", "-", "1", "1.00", "0"}}));
        QCOMPARE(reports.salesTotalOrders(), 4);
        QCOMPARE(reports.salesTotalAmount(), Money::fromWhole(155));
        // Customer 7 twice, the walk-in named one, and the one without a name.
        QCOMPARE(reports.salesTotalCustomers(), 3);
        QCOMPARE(reports.salesUnitsSold(), 6);

        // A category is searched too; the cards of the period stay, the units follow the rows.
        reports.setSearch(QStringLiteral("DRINK"));
        settle(ReportType::sales);
        QCOMPARE(firstColumn(reports, ReportType::sales), QStringList{QStringLiteral("T-NEW")});
        QCOMPARE(reports.salesUnitsSold(), 5);
        QCOMPARE(reports.salesTotalOrders(), 4);

        // Amounts sort as numbers, not as their texts.
        reports.setSearch(QString());
        reports.setSort(QStringLiteral("soldAmount"));
        settle(ReportType::sales);
        QCOMPARE(reports.salesRows().toList().at(0).name, QStringLiteral("Ghost"));
        QCOMPARE(reports.salesRows().toList().at(2).name, QStringLiteral("TEA"));
    }

    // An order line finds its product by the id it carries (the server's, or the local one of a
    // product sold before it reached the server); by its name only when it carries none. Two products
    // share a name here, at different costs.
    void lineFindsItsProduct_data() {
        QTest::addColumn<QJsonValue>("productId");
        QTest::addColumn<QJsonValue>("localProductId"); // the string "second" stands for its local id
        QTest::addColumn<QStringList>("salesRow");
        QTest::addColumn<QStringList>("profitLossRow");
        const QJsonValue none(QJsonValue::Undefined);
        const QStringList first{"B-1", "Biscuit", "Sun", "Snacks", "2", "2,491.84", "10"};
        const QStringList second{"B-2", "Biscuit", "Moon", "Snacks", "2", "2,491.84", "4"};
        const QStringList unknown{"-", "Biscuit", "-", "-", "2", "2,491.84", "0"};
        QTest::newRow("server id") << QJsonValue(501) << none << first
                                   << QStringList{"Biscuit", "2", "2,491.84", "1,712.84", "779.00", "31.3%"};
        QTest::newRow("local id, sold before the product reached the server")
            << none << QJsonValue(QStringLiteral("second")) << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        QTest::newRow("no id: by name, the product read later")
            << none << none << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        QTest::newRow("a text is no id")
            << QJsonValue(QStringLiteral("501")) << none << second
            << QStringList{"Biscuit", "2", "2,491.84", "3,665.14", "-1,173.30", "-47.1%"};
        QTest::newRow("server id of no product: never by name")
            << QJsonValue(999) << none << unknown
            << QStringList{"Biscuit", "2", "2,491.84", "0.00", "2,491.84", "100.0%"};
        QTest::newRow("local id of a deleted product")
            << none << QJsonValue(9999) << unknown
            << QStringList{"Biscuit", "2", "2,491.84", "0.00", "2,491.84", "100.0%"};
    }

    void lineFindsItsProduct() {
        QFETCH(QJsonValue, productId);
        QFETCH(QJsonValue, localProductId);
        QFETCH(QStringList, salesRow);
        QFETCH(QStringList, profitLossRow);
        storeReportProduct(QStringLiteral("Biscuit"), QStringLiteral("B-1"), QStringLiteral("Snacks"),
                           QStringLiteral("Sun"), 856.42, 10, 5, 501);
        const qint64 second =
            storeReportProduct(QStringLiteral("BISCUIT"), QStringLiteral("B-2"), QStringLiteral("Snacks"),
                               QStringLiteral("Moon"), 1832.57, 4);
        if (localProductId == QJsonValue(QStringLiteral("second"))) {
            localProductId = QJsonValue(second);
        }
        storeReportOrder({QStringLiteral("O1"),
                          at("2025-03-05T10:00:00.000"),
                          {ReportItem{QStringLiteral("Biscuit"), 2, 2491.84, productId, localProductId}},
                          2491.84});
        QCOMPARE(shownTexts(ready(ReportType::sales), ReportType::sales), QList<QStringList>{salesRow});
        QCOMPARE(shownTexts(ready(ReportType::profitLoss), ReportType::profitLoss),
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
        QCOMPARE(shownTexts(reports, ReportType::profitLoss),
                 (QList<QStringList>{{"Biscuit", "2", "2,491.84", "1,712.84", "779.00", "31.3%"},
                                     {"Biscuit", "2", "3,900.00", "3,665.14", "234.86", "6.0%"}}));
        QCOMPARE(reports.plCogs(), Money::fromMinorUnits(171284 + 366514));
        QCOMPARE(shownTexts(ready(ReportType::sales), ReportType::sales),
                 (QList<QStringList>{{"B-1", "Biscuit", "Sun", "Snacks", "2", "2,491.84", "10"},
                                     {"B-2", "Biscuit", "Moon", "Snacks", "2", "3,900.00", "4"}}));
    }

    void customersRows() {
        storeReportContact(QStringLiteral("customers"), QStringLiteral("Omar"), QStringLiteral("Raza"),
                           QStringLiteral("0300"), QStringLiteral("Lahore"), at("2025-01-01T00:00:00.000"));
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
        order("C1", "2025-03-02T10:00:00.000", 100, QStringLiteral("  sana khan "));
        order("C2", "2025-03-05T10:00:00.000", 50, QStringLiteral("SANA KHAN"));
        order("C3", "2025-03-03T10:00:00.000", 150, QStringLiteral("Ali "));
        order("C4", "2025-03-04T10:00:00.000", 70, QStringLiteral("Somebody Else"));
        order("C5", "2025-03-04T11:00:00.000", 999, QStringLiteral("   "));
        order("C6", "2025-03-04T12:00:00.000", 999, std::nullopt);
        order("C7", "2025-02-20T10:00:00.000", 999, QStringLiteral("Sana Khan"));

        ReportsProvider& reports = ready(ReportType::customers);
        QCOMPARE(shownTexts(reports, ReportType::customers),
                 (QList<QStringList>{{"Sana Khan", "0302", "Karachi", "2", "150.00", "05 Mar 2025"},
                                     {"Ali ", "0301", "Multan", "1", "150.00", "03 Mar 2025"},
                                     {"Omar Raza", "0300", "Lahore", "0", "0.00", "-"}}));
        QCOMPARE(reports.customersTotalCount(), 3);
        // Every named order of the period, a registered customer's or not.
        QCOMPARE(reports.customersTotalRevenue(), Money::fromWhole(370));
        // Two rows tie at the top: the first shown wins.
        QCOMPARE(reports.customersTopSpender(), QStringLiteral("Sana Khan"));

        // Customers without an order of the period come first by their last order.
        reports.setSort(QStringLiteral("last"));
        settle(ReportType::customers);
        QCOMPARE(
            firstColumn(reports, ReportType::customers),
            (QStringList{QStringLiteral("Omar Raza"), QStringLiteral("Ali "), QStringLiteral("Sana Khan")}));
        QCOMPARE(reports.customersTopSpender(), QStringLiteral("Ali "));

        reports.setSearch(QStringLiteral("lahore"));
        settle(ReportType::customers);
        QCOMPARE(firstColumn(reports, ReportType::customers), QStringList{QStringLiteral("Omar Raza")});
        QCOMPARE(reports.customersTopSpender(), QStringLiteral("-"));
        QCOMPARE(reports.customersTotalRevenue(), Money::fromWhole(370));
    }

    void dailySalesRows() {
        const auto order = [](const char* number, const char* when, double amount, const char* method) {
            ReportOrder made{
                QString::fromLatin1(number), at(when), {item(QStringLiteral("Tea"), 1, amount)}, amount};
            made.paymentMethod = QString::fromLatin1(method);
            storeReportOrder(made);
        };
        order("D1", "2025-03-02T23:59:00.000", 10, "Cash");
        order("D2", "2025-03-03T00:01:00.000", 20, "JazzCash");
        order("D3", "2025-03-03T09:00:00.000", 30, "Card");
        order("D4", "2025-03-03T10:00:00.000", 40, "EasyPaisa");
        order("D5", "2025-03-05T10:00:00.000", 0, "Cash");

        ReportsProvider& reports = ready(ReportType::dailySales);
        QCOMPARE(shownTexts(reports, ReportType::dailySales),
                 (QList<QStringList>{{"05 Mar 2025", "1", "0.00", "0.00", "0.00"},
                                     {"03 Mar 2025", "3", "90.00", "20.00", "30.00"},
                                     {"02 Mar 2025", "1", "10.00", "10.00", "0.00"}}));
        QCOMPARE(reports.dailySalesDaysCovered(), 3);
        QCOMPARE(reports.dailySalesBestDay(), QStringLiteral("03 Mar 2025"));
        QCOMPARE(reports.dailySalesAveragePerDay(), Money::fromMinorUnits(3333));

        reports.setSearch(QStringLiteral("Mar"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.dailySalesDaysCovered(), 3);
        reports.setSearch(QStringLiteral("tea"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.dailySalesRows().size(), 0);
        QCOMPARE(reports.dailySalesDaysCovered(), 0);
        QCOMPARE(reports.dailySalesBestDay(), QStringLiteral("-"));
        QCOMPARE(reports.dailySalesAveragePerDay(), Money());
    }

    // Equal best days: the newest in the default order, the oldest once sorted by the date.
    void dailyBestDayTies() {
        for (const char* when : {"2025-03-02T10:00:00.000", "2025-03-04T10:00:00.000"}) {
            storeReportOrder({QString::fromLatin1(when), at(when), {item(QStringLiteral("Tea"), 1, 5)}, 5});
        }
        ReportsProvider& reports = ready(ReportType::dailySales);
        QCOMPARE(reports.dailySalesBestDay(), QStringLiteral("04 Mar 2025"));
        reports.setSort(QStringLiteral("date"));
        settle(ReportType::dailySales);
        QCOMPARE(reports.dailySalesBestDay(), QStringLiteral("02 Mar 2025"));
    }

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
        QCOMPARE(
            shownTexts(reports, ReportType::inventory),
            (QList<QStringList>{{"S1", "At alert", "Snacks", "B", "5", "2.00", "10.00", "Low Stock"},
                                {"S2", "Above", "Drinks", "B", "6", "2.00", "12.00", "In Stock"},
                                {"S3", "No alert", "", "B", "1", "2.00", "2.00", "In Stock"},
                                {"S4", "Owed", "Snacks", "B", "-3", "100.00", "-300.00", "Out of Stock"}}));
        QCOMPARE(reports.categories(), (QStringList{"All", "Snacks", "Drinks"}));
        QCOMPARE(reports.inventoryTotalProducts(), 4);
        QCOMPARE(reports.inventoryLowStockCount(), 1);
        QCOMPARE(reports.inventoryTotalStockValue(), Money::fromWhole(-276));

        reports.setInventoryCategory(QStringLiteral("Snacks"));
        reports.setSearch(QStringLiteral("owe"));
        settle(ReportType::inventory);
        QCOMPARE(firstColumn(reports, ReportType::inventory), QStringList{QStringLiteral("S4")});
        QCOMPARE(reports.inventoryTotalProducts(), 4);
        QCOMPARE(reports.inventoryTotalStockValue(), Money::fromWhole(-276));

        reports.setSearch(QString());
        reports.setInventoryCategory(QStringLiteral("All"));
        reports.setSort(QStringLiteral("status"));
        settle(ReportType::inventory);
        QCOMPARE(firstColumn(reports, ReportType::inventory),
                 (QStringList{QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S1"),
                              QStringLiteral("S4")}));

        // A category no product carries any more shows every product.
        reports.setInventoryCategory(QStringLiteral("Frozen"));
        settle(ReportType::inventory);
        QCOMPARE(reports.inventoryRows().size(), 4);
    }

    void invoiceRows() {
        const auto order = [](const char* number, const char* when, double amount, const char* status,
                              const std::optional<QString>& name) {
            ReportOrder made{
                QString::fromLatin1(number), at(when), {item(QStringLiteral("Tea"), 1, amount)}, amount};
            made.status = QString::fromLatin1(status);
            made.customerName = name;
            storeReportOrder(made);
        };
        order("INV-1", "2025-03-02T09:00:00.000", 10, "completed", std::nullopt);
        order("INV-2", "2025-03-02T18:00:00.000", 20, "Completed", QString());
        order("INV-3", "2025-03-03T10:00:00.000", 40, "paid", QStringLiteral("Sana"));
        order("INV-4", "2025-03-04T10:00:00.000", 80, "cancelled", QStringLiteral("Omar"));

        ReportsProvider& reports = ready(ReportType::invoice);
        QCOMPARE(
            shownTexts(reports, ReportType::invoice),
            (QList<QStringList>{{"INV-4", "Omar", "04 Mar 2025", "80.00", "Cash", "cancelled"},
                                {"INV-3", "Sana", "03 Mar 2025", "40.00", "Cash", "paid"},
                                {"INV-2", "", "02 Mar 2025", "20.00", "Cash", "Completed"},
                                {"INV-1", "Walk in Customer", "02 Mar 2025", "10.00", "Cash", "completed"}}));
        QCOMPARE(reports.invoiceTotalCount(), 4);
        // "paid" is not "completed": it stays outstanding.
        QCOMPARE(reports.invoiceTotalPaid(), Money::fromWhole(30));
        QCOMPARE(reports.invoiceOutstanding(), Money::fromWhole(120));

        reports.setSearch(QStringLiteral("walk"));
        settle(ReportType::invoice);
        QCOMPARE(firstColumn(reports, ReportType::invoice), QStringList{QStringLiteral("INV-1")});
        // The payment method is not searched.
        reports.setSearch(QStringLiteral("cash"));
        settle(ReportType::invoice);
        QCOMPARE(reports.invoiceRows().size(), 0);
        QCOMPARE(reports.invoiceTotalCount(), 4);

        // Two orders of one day sort by their time.
        reports.setSearch(QString());
        reports.setSort(QStringLiteral("date"));
        settle(ReportType::invoice);
        QCOMPARE(firstColumn(reports, ReportType::invoice),
                 (QStringList{QStringLiteral("INV-1"), QStringLiteral("INV-2"), QStringLiteral("INV-3"),
                              QStringLiteral("INV-4")}));
        reports.setSort(QStringLiteral("customer"));
        settle(ReportType::invoice);
        QCOMPARE(firstColumn(reports, ReportType::invoice),
                 (QStringList{QStringLiteral("INV-2"), QStringLiteral("INV-4"), QStringLiteral("INV-3"),
                              QStringLiteral("INV-1")}));
    }

    // The invoice rows are kept as numbers and indexes, their texts made when shown: the search finds
    // an order by its number, its customer or its status, letter case aside, whatever the alphabet,
    // and the sorts and the exported texts are those of the texts as stored.
    void invoiceSearchAndSort_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sortKey");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("numbers");
        const auto numbers = [](std::initializer_list<const char16_t*> texts) {
            QStringList list;
            for (const char16_t* text : texts) {
                list << QString::fromUtf16(text);
            }
            return list;
        };
        QTest::newRow("number, other case") << "INV-2"
                                            << "" << false << numbers({u"inv-20"});
        QTest::newRow("number, accented letter") << "ür"
                                                 << "" << false << numbers({u"FAKTÜR-7"});
        QTest::newRow("number, outside the basic plane") << "😀"
                                                         << "" << false << numbers({u"INV-😀"});
        QTest::newRow("customer") << "ZOË"
                                  << "" << false << numbers({u"FAKTÜR-7"});
        QTest::newRow("customer without a name") << "walk"
                                                 << "" << false << numbers({u"INV-1"});
        QTest::newRow("status, searched") << "pEnd"
                                          << "" << false << numbers({u"FAKTÜR-7"});
        QTest::newRow("payment is not searched") << "card"
                                                 << "" << false << QStringList();
        QTest::newRow("number, by UTF-16 code units")
            << ""
            << "invoiceNo" << false << numbers({u"FAKTÜR-7", u"INV-1", u"inv-20", u"INV-😀", u"INV-﹏"});
        QTest::newRow("payment, down")
            << ""
            << "payment" << true << numbers({u"FAKTÜR-7", u"INV-😀", u"INV-1", u"INV-﹏", u"inv-20"});
        QTest::newRow("status, sorted")
            << ""
            << "status" << false << numbers({u"INV-😀", u"inv-20", u"INV-1", u"INV-﹏", u"FAKTÜR-7"});
        QTest::newRow("searched, by amount down")
            << "inv"
            << "amount" << true << numbers({u"INV-😀", u"inv-20", u"INV-1", u"INV-﹏"});
    }

    void invoiceSearchAndSort() {
        QFETCH(QString, search);
        QFETCH(QString, sortKey);
        QFETCH(bool, descending);
        QFETCH(QStringList, numbers);
        QMap<QString, QStringList> exported;
        const auto order = [&exported](const QString& number, int day, double amount, const QString& payment,
                                       const QString& status, const std::optional<QString>& name) {
            const QString when = QStringLiteral("2025-03-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0'));
            ReportOrder made{number, when, {item(QStringLiteral("Tea"), 1, amount)}, amount};
            made.paymentMethod = payment;
            made.status = status;
            made.customerName = name;
            storeReportOrder(made);
            exported.insert(number, {number, name.value_or(QStringLiteral("Walk in Customer")),
                                     QStringLiteral("%1 Mar 2025").arg(day, 2, 10, QLatin1Char('0')),
                                     ReportsProvider::money(Money::fromMinorUnits(qRound64(amount * 100))),
                                     payment, status});
        };
        order(QStringLiteral("INV-1"), 1, 10, QStringLiteral("Cash"), QStringLiteral("completed"),
              std::nullopt);
        order(QStringLiteral("inv-20"), 2, 20, QStringLiteral("Card"), QStringLiteral("Completed"),
              QStringLiteral("Sana"));
        order(QStringLiteral("FAKTÜR-7"), 3, 40, QStringLiteral("JazzCash"), QStringLiteral("Pending"),
              QStringLiteral("Zoë"));
        order(QStringLiteral("INV-😀"), 4, 80, QStringLiteral("cash"), QStringLiteral("cancelled"),
              QStringLiteral("Omar"));
        order(QStringLiteral("INV-﹏"), 5, 5, QStringLiteral("Card"), QStringLiteral("paid"),
              QStringLiteral("sana"));

        ReportsProvider& reports = ready(ReportType::invoice);
        reports.setSearch(search);
        if (!sortKey.isEmpty()) {
            reports.setSort(sortKey);
            if (descending) {
                reports.setSort(sortKey);
            }
        }
        settle(ReportType::invoice);
        QList<QStringList> rows;
        for (const QString& number : numbers) {
            rows << exported.value(number);
        }
        QCOMPARE(shownTexts(reports, ReportType::invoice), rows);
        QCOMPARE(reports.invoiceTotalCount(), 5);
    }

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
        QCOMPARE(shownTexts(reports, ReportType::profitLoss),
                 (QList<QStringList>{{"Cola", "5", "25.00", "10.00", "15.00", "60.0%"},
                                     {"Sample", "1", "0.00", "5.00", "-5.00", "0.0%"},
                                     {"Green Tea", "1", "8.00", "9.00", "-1.00", "-12.5%"},
                                     {"Mystery", "1", "8.00", "0.00", "8.00", "100.0%"},
                                     {"Tea bags", "2", "4.00", "2.00", "2.00", "50.0%"}}));
        QCOMPARE(reports.plSalesTotal(), Money::fromWhole(47));
        QCOMPARE(reports.plCogs(), Money::fromWhole(26));
        QCOMPARE(reports.plGrossProfit(), Money::fromWhole(21));
        QCOMPARE(QString::number(reports.plGrossMargin(), 'f', 1), QStringLiteral("44.7"));
        QCOMPARE(reports.plPurchaseTotal(), Money::fromWhole(500));

        // A leading blank is part of what is sought.
        reports.setSearch(QStringLiteral(" tea"));
        settle(ReportType::profitLoss);
        QCOMPARE(firstColumn(reports, ReportType::profitLoss), QStringList{QStringLiteral("Green Tea")});
        reports.setSearch(QStringLiteral("   "));
        settle(ReportType::profitLoss);
        QCOMPARE(reports.profitLossRows().size(), 5);
        QCOMPARE(reports.plCogs(), Money::fromWhole(26));
    }

    // The sales and the purchase report of earlier screens keep their own period; the profit and
    // loss report's revenue and purchases are of the period it was made for, and theirs stay theirs.
    void profitLossTotalsAreOfItsOwnPeriod() {
        storeReportOrder(
            {QStringLiteral("A1"), at("2025-03-04T10:00:00.000"), {item(QStringLiteral("Cola"), 1, 32)}, 32});
        storeReportOrder(
            {QStringLiteral("B1"), at("2025-03-20T10:00:00.000"), {item(QStringLiteral("Cola"), 1, 15)}, 15});
        storeReportPurchase(
            {QStringLiteral("PO-A"), 1, QStringLiteral("S"), at("2025-03-03T00:00:00.000"), 700, 0, 0});
        storeReportPurchase(
            {QStringLiteral("PO-B"), 1, QStringLiteral("S"), at("2025-03-16T00:00:00.000"), 90, 0, 0});
        const DateRange firstWeek = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 7));
        ReportsProvider& reports = ready(ReportType::sales, firstWeek);
        reports.watch(ReportType::purchase);
        runTask(reports.prepare(ReportType::purchase));
        QCOMPARE(reports.salesTotalAmount(), Money::fromWhole(32));
        QCOMPARE(reports.purchaseTotalAmount(), Money::fromWhole(700));
        reports.unwatch(ReportType::sales);
        reports.unwatch(ReportType::purchase);

        reports.setDateRange(DateRange::ofDays(QDate(2025, 3, 15), QDate(2025, 3, 21)));
        reports.watch(ReportType::profitLoss);
        runTask(reports.prepare(ReportType::profitLoss));
        QCOMPARE(reports.plSalesTotal(), Money::fromWhole(15));
        QCOMPARE(reports.plPurchaseTotal(), Money::fromWhole(90));
        QCOMPARE(reports.salesTotalAmount(), Money::fromWhole(32));
        QCOMPARE(reports.purchaseTotalAmount(), Money::fromWhole(700));
        reports.unwatch(ReportType::profitLoss);
    }

    void purchaseRows() {
        storeReportPurchase({QStringLiteral("PO-A"), 1, QStringLiteral("Zed"), at("2025-03-01T00:00:00.000"),
                             100, 40, 60, QStringLiteral("Pending"), at("2025-02-01T00:00:00.000")});
        storeReportPurchase({QString(), 2, QStringLiteral("amber"), at("2025-03-09T23:59:59.600"), 50, 50, 0,
                             QStringLiteral("Received"), at("2025-02-02T00:00:00.000")});
        // Recorded inside the range, dated after it.
        storeReportPurchase({QStringLiteral("PO-C"), 3, QStringLiteral("Yak"), at("2025-03-10T00:00:00.000"),
                             70, 0, 70, QStringLiteral("Pending"), at("2025-03-05T00:00:00.000")});
        ReportsProvider& reports = ready(ReportType::purchase);
        QCOMPARE(shownTexts(reports, ReportType::purchase),
                 (QList<QStringList>{{"", "amber", "09 Mar 2025", "50.00", "50.00", "0.00", "Received"},
                                     {"PO-A", "Zed", "01 Mar 2025", "100.00", "40.00", "60.00", "Pending"}}));
        QCOMPARE(reports.purchaseTotalCount(), 2);
        QCOMPARE(reports.purchaseTotalAmount(), Money::fromWhole(150));
        QCOMPARE(reports.purchaseTotalDue(), Money::fromWhole(60));

        reports.setSort(QStringLiteral("supplier"));
        settle(ReportType::purchase);
        QCOMPARE(firstColumn(reports, ReportType::purchase),
                 (QStringList{QString(), QStringLiteral("PO-A")}));
        reports.setSearch(QStringLiteral("PEND"));
        settle(ReportType::purchase);
        QCOMPARE(firstColumn(reports, ReportType::purchase), QStringList{QStringLiteral("PO-A")});
        QCOMPARE(reports.purchaseTotalDue(), Money::fromWhole(60));
    }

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
        QCOMPARE(shownTexts(reports, ReportType::supplier),
                 (QList<QStringList>{{"Empty Hands", "5", "", "Sialkot", "0.00", "0.00"},
                                     {"Dua ", "4", "", "Quetta", "40.00", "4.00"},
                                     {"Chand Foods", "3", "", "Karachi", "30.00", "3.00"},
                                     {"Bilal Co", "2", "", "Multan", "100.00", "10.00"},
                                     {"Ahmed Traders", "1", "a@x.pk", "Lahore", "100.00", "10.00"}}));
        QCOMPARE(reports.supplierTotalCount(), 5);
        QCOMPARE(reports.supplierTotalPurchased(), Money::fromWhole(249));
        reports.setSearch(QStringLiteral("a@x"));
        settle(ReportType::supplier);
        QCOMPARE(firstColumn(reports, ReportType::supplier), QStringList{QStringLiteral("Ahmed Traders")});
    }

    // The export columns of every report, in their order (Sales and Inventory differ in the places of
    // Brand and Category), and the reports' titles.
    void exportHeaders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        const auto row = [](ReportType type, const char* title, const QStringList& headers) {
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
        ReportsProvider reports;
        QCOMPARE(reports.headersOf(static_cast<ReportType>(type)), headers);
        QCOMPARE(ReportTypes::title(static_cast<ReportType>(type)), title);
    }

    // The sort key and the search text are the engine's: shared by every report and kept.
    void sortAndSearchState() {
        engine = std::make_unique<ReportsProvider>();
        QCOMPARE(engine->sortKey(), QString());
        engine->setSort(QStringLiteral("name"));
        QVERIFY(engine->sortAscending());
        engine->setSort(QStringLiteral("name"));
        QVERIFY(!engine->sortAscending());
        engine->setSort(QStringLiteral("name"));
        QVERIFY(engine->sortAscending());
        engine->setSort(QStringLiteral("name"));
        engine->setSort(QStringLiteral("city"));
        QCOMPARE(engine->sortKey(), QStringLiteral("city"));
        QVERIFY(engine->sortAscending());
        engine->setSearch(QStringLiteral("  Tea "));
        QCOMPARE(engine->searchQuery(), QStringLiteral("  Tea "));
        // The default range: the 31 days up to today.
        QCOMPARE(engine->dateRange()->last, QDate::currentDate());
        QCOMPARE(engine->dateRange()->first, QDate::currentDate().addDays(-30));
    }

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
            QCOMPARE(reports.salesTotalOrders(), orders);
            QCOMPARE(reports.salesUnitsSold(), 2 * orders);
            QCOMPARE(reports.salesRows().toList().at(0).soldAmount, Money::fromWhole(5 * orders));
            break;
        case ReportType::profitLoss:
            QCOMPARE(reports.profitLossRows().toList().at(0).qty, 2 * orders);
            QCOMPARE(reports.profitLossRows().toList().at(0).revenue, Money::fromWhole(5 * orders));
            break;
        default:
            QCOMPARE(reports.invoiceTotalCount(), orders);
            QCOMPARE(reports.invoiceRows().size(), orders);
            QCOMPARE(reports.invoiceTotalPaid(), Money::fromWhole(5 * orders));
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
            QCOMPARE(engine->salesTotalOrders(), orders);
            QCOMPARE(engine->salesUnitsSold(), 2 * orders);
            QCOMPARE(engine->salesRows().toList().at(0).soldAmount, Money::fromWhole(5 * orders));
        } else {
            QCOMPARE(engine->invoiceTotalCount(), orders);
            QCOMPARE(engine->invoiceTotalPaid(), Money::fromWhole(5 * orders));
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
        QCOMPARE(reports.salesTotalAmount(), Money::fromWhole(30));
        QVERIFY(runTask(reports.whenReady(ReportType::sales)));

        DatabaseService::db().exec("DROP TABLE order_lines");
        DatabaseService::db().exec("DROP TABLE orders");
        reports.setDateRange(marchFirstWeeks);
        QVERIFY(!runTask(reports.whenReady(ReportType::sales)));
        QVERIFY(!reports.isPeriodReady(ReportType::sales));
    }

    // A load sees what was written since the last one; an unchanged file keeps the rows it made.
    void reloadSeesNewOrders() {
        storeReportOrder(
            {QStringLiteral("N1"), at("2025-03-02T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        ReportsProvider& reports = ready(ReportType::invoice);
        QCOMPARE(reports.invoiceTotalCount(), 1);
        runTask(reports.loadAll());
        QVERIFY(reports.isReady(ReportType::invoice));
        QCOMPARE(reports.invoiceTotalCount(), 1);
        storeReportOrder(
            {QStringLiteral("N2"), at("2025-03-03T10:00:00.000"), {item(QStringLiteral("Tea"), 1, 10)}, 10});
        QCOMPARE(reports.invoiceTotalCount(), 1);
        runTask(reports.loadAll());
        QCOMPARE(reports.invoiceTotalCount(), 2);
        // A new range is computed from the file at once, without a load (its reads held back here,
        // so that the report is seen unready before they run).
        {
            HeldReader held;
            reports.setDateRange(DateRange::ofDays(QDate(2025, 3, 3), QDate(2025, 3, 3)));
            QVERIFY(!reports.isReady(ReportType::invoice));
        }
        QTRY_VERIFY(reports.isReady(ReportType::invoice));
        QCOMPARE(reports.invoiceTotalCount(), 1);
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
        QCOMPARE(reports.purchaseTotalCount(), 1);
        QCOMPARE(reports.customersTotalCount(), 1);
    }
};

QTEST_GUILESS_MAIN(ReportsProviderTest)
#include "reports_provider_test.moc"
