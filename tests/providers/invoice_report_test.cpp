/*
 * Stores a handful of orders, runs the invoice report over them through ReportsProvider and
 * compares the rows, totals, search results and sorts with the expected texts. A test stores its
 * orders first, then calls ready() for the loaded provider, then sets a search or a sort and calls
 * settle() before it reads the rows again. Both helpers work on the shared engine member, which is
 * dropped after each test; the database is reset before each one, and the time zone holds for the
 * whole run.
 */
#include "core/values/date_range.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports_provider.h"
#include "support/local_zone_override.h"
#include "support/report_shop.h"
#include "support/ready_report.h"
#include "support/report_texts.h"
#include "support/test_environment.h"

#include <QtTest>
#include <optional>

namespace {

// The orders of both tests lie on 1 to 5 March, inside this range, so the expected counts of 4 and
// 5 take in every stored order.
const DateRange invoiceWeeks = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

} // namespace

// The invoice report against a small shop: its rows, figures, search and sorts.
class InvoiceReportTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Optional, so that the override begins in initTestCase() and ends in cleanupTestCase()
    // instead of lasting as long as the test object.
    std::optional<LocalZoneOverride> zone;
    std::unique_ptr<ReportsProvider> engine;

    // Has to run before settle(), which dereferences engine: the pointer is null when a test
    // begins.
    ReportsProvider& ready(ReportType type) { return readyReport(engine, type, invoiceWeeks); }

    // After a change of the search or the sort the shown rows follow off the interface thread.
    void settle(ReportType type) { QTRY_VERIFY(engine->isReady(type)); }

private slots:
    void initTestCase() { zone.emplace("Europe/Berlin"); }
    void cleanupTestCase() { zone.reset(); }
    void init() { env.resetDatabase(); }
    // Runs after each data row as well, so no row inherits the search or the sort that the row
    // before it set on the provider.
    void cleanup() { engine.reset(); }

    void invoiceRows() {
        const auto order = [](const char* number, const char* when, double amount, const char* status,
                              const std::optional<QString>& name) {
            ReportOrder made{QString::fromLatin1(number),
                             QString::fromLatin1(when),
                             {ReportItem{QStringLiteral("Tea"), 1, amount}},
                             amount};
            made.status = QString::fromLatin1(status);
            made.customerName = name;
            storeReportOrder(made);
        };
        order("INV-1", "2025-03-02T09:00:00.000", 10, "completed", std::nullopt);
        // A missing name and an empty one are separate cases: INV-1 is shown as "Walk in
        // Customer", while INV-2 keeps its blank.
        order("INV-2", "2025-03-02T18:00:00.000", 20, "Completed", QString());
        order("INV-3", "2025-03-03T10:00:00.000", 40, "paid", QStringLiteral("Sana"));
        order("INV-4", "2025-03-04T10:00:00.000", 80, "cancelled", QStringLiteral("Omar"));

        ReportsProvider& reports = ready(ReportType::invoice);
        // With no sort chosen, the newest order comes first.
        QCOMPARE(
            reportTexts(reports, ReportType::invoice),
            (QList<QStringList>{{"INV-4", "Omar", "04 Mar 2025", "80.00", "Cash", "cancelled"},
                                {"INV-3", "Sana", "03 Mar 2025", "40.00", "Cash", "paid"},
                                {"INV-2", "", "02 Mar 2025", "20.00", "Cash", "Completed"},
                                {"INV-1", "Walk in Customer", "02 Mar 2025", "10.00", "Cash", "completed"}}));
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 4);
        // "paid" is not "completed": it stays outstanding.
        QCOMPARE(reports.figure(InvoiceReport::totalPaid), Money::fromWhole(30));
        // Paid is 10 + 20, the two completed orders in either letter case. Outstanding is 40 + 80,
        // so the cancelled order counts here too.
        QCOMPARE(reports.figure(InvoiceReport::outstanding), Money::fromWhole(120));

        // The text shown for a missing name can be searched, although the order stores no name.
        reports.setSearch(QStringLiteral("walk"));
        settle(ReportType::invoice);
        QCOMPARE(reportFirstColumn(reports, ReportType::invoice), QStringList{QStringLiteral("INV-1")});
        // The payment method is not searched.
        reports.setSearch(QStringLiteral("cash"));
        settle(ReportType::invoice);
        QCOMPARE(reports.rows(InvoiceReport::rows).size(), 0);
        // The figures describe the whole date range, so a search that leaves no rows does not
        // change them.
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 4);

        // Two orders of one day sort by their time.
        reports.setSearch(QString());
        // The first setSort() with a key sorts upwards: INV-1 at 09:00 now stands before INV-2 at
        // 18:00, the reverse of the order at the start.
        reports.setSort(QStringLiteral("date"));
        settle(ReportType::invoice);
        QCOMPARE(reportFirstColumn(reports, ReportType::invoice),
                 (QStringList{QStringLiteral("INV-1"), QStringLiteral("INV-2"), QStringLiteral("INV-3"),
                              QStringLiteral("INV-4")}));
        // A new key starts upwards again. The blank name of INV-2 leads, then come Omar, Sana and
        // "Walk in Customer", so INV-1 is sorted by its shown text.
        reports.setSort(QStringLiteral("customer"));
        settle(ReportType::invoice);
        QCOMPARE(reportFirstColumn(reports, ReportType::invoice),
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
        // Takes UTF-16 literals because some expected numbers hold characters outside Latin-1.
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
        // The emoji is two UTF-16 code units, D83D and DE00, and both have to match.
        QTest::newRow("number, outside the basic plane") << "😀"
                                                         << "" << false << numbers({u"INV-😀"});
        QTest::newRow("customer") << "ZOË"
                                  << "" << false << numbers({u"FAKTÜR-7"});
        QTest::newRow("customer without a name") << "walk"
                                                 << "" << false << numbers({u"INV-1"});
        QTest::newRow("status, searched") << "pEnd"
                                          << "" << false << numbers({u"FAKTÜR-7"});
        // Two orders, inv-20 and INV-﹏, have the payment "Card", yet the result must be empty.
        QTest::newRow("payment is not searched") << "card"
                                                 << "" << false << QStringList();
        // Letter case is ignored, or inv-20 would come last. The emoji begins with unit D83D,
        // below FE4F for ﹏, so it sorts first; by code point (1F600) it would come after.
        QTest::newRow("number, by UTF-16 code units")
            << ""
            << "invoiceNo" << false << numbers({u"FAKTÜR-7", u"INV-1", u"inv-20", u"INV-😀", u"INV-﹏"});
        // JazzCash, then the two cash orders, then the two Card orders. Equal payments stay newest
        // first even in a downward sort: INV-😀 of day 4 stands before INV-1 of day 1.
        QTest::newRow("payment, down")
            << ""
            << "payment" << true << numbers({u"FAKTÜR-7", u"INV-😀", u"INV-1", u"INV-﹏", u"inv-20"});
        // "Completed" and "completed" are equal here, and the newer inv-20 again comes first, so
        // ties do not depend on the direction of the sort.
        QTest::newRow("status, sorted")
            << ""
            << "status" << false << numbers({u"INV-😀", u"inv-20", u"INV-1", u"INV-﹏", u"FAKTÜR-7"});
        // The search and the sort work together: FAKTÜR-7 with 40 drops out, and 80, 20, 10, 5
        // remain.
        QTest::newRow("searched, by amount down")
            << "inv"
            << "amount" << true << numbers({u"INV-😀", u"inv-20", u"INV-1", u"INV-﹏"});
    }

    void invoiceSearchAndSort() {
        QFETCH(QString, search);
        QFETCH(QString, sortKey);
        QFETCH(bool, descending);
        QFETCH(QStringList, numbers);
        // Maps an order number to the full row expected for it, so that a data row needs to list
        // only numbers.
        QMap<QString, QStringList> exported;
        const auto order = [&exported](const QString& number, int day, double amount, const QString& payment,
                                       const QString& status, const std::optional<QString>& name) {
            // The day is padded to two digits, 3 giving "03", as the ISO form needs; the shown
            // date below is padded in the same way.
            const QString when = QStringLiteral("2025-03-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0'));
            ReportOrder made{number, when, {ReportItem{QStringLiteral("Tea"), 1, amount}}, amount};
            made.paymentMethod = payment;
            made.status = status;
            made.customerName = name;
            storeReportOrder(made);
            // Number, payment and status go in exactly as stored: ignoring letter case in a search
            // or sort must not alter the shown texts.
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
        // An empty key leaves the default order in place, newest first.
        if (!sortKey.isEmpty()) {
            reports.setSort(sortKey);
            // A second call with the same key turns the sort downwards.
            if (descending) {
                reports.setSort(sortKey);
            }
        }
        settle(ReportType::invoice);
        QList<QStringList> rows;
        // Builds the rows in the order of the listed numbers, so the comparison checks both
        // content and sequence. A number that was not stored would give an empty row and fail.
        for (const QString& number : numbers) {
            rows << exported.value(number);
        }
        QCOMPARE(reportTexts(reports, ReportType::invoice), rows);
        // Holds for each data row, including the one whose search finds nothing.
        QCOMPARE(reports.figure(InvoiceReport::totalCount), 5);
    }
};

QTEST_GUILESS_MAIN(InvoiceReportTest)
#include "invoice_report_test.moc"
