/*
 * Describes the daily sales summary as data for ReportScreen to show and export. The card and row
 * functions take finished figures from the ReportsProvider they are passed and format them, so a
 * change to how a figure is worked out belongs in the report behind the provider, not here.
 */
#include "desktop_screens/dashboard_screen/reports/daily_sales_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/daily_sales_report.h"
#include "providers/reports_provider.h"

namespace {
ReportScreenSpec dailySalesReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::dailySales;
    spec.title = "Daily Sales Summary";
    spec.tableTitle = "Daily Sales Summary";
    spec.cards = {
        {"Days Covered", QStringLiteral("calendar"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(DailySalesReport::daysCovered));
         }},
        {"Best Day", QStringLiteral("trophy"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             // Shown without formatting, while the cards beside it go through count() and money().
             return e.figure(DailySalesReport::bestDay);
         }},
        {"Average / Day", QStringLiteral("trending_up"), ReportColours::orange, [](const ReportsProvider& e) {
             // The average arrives ready made; it is not divided here from a total and the days
             // covered.
             return ReportText::money(e.figure(DailySalesReport::averagePerDay));
         }}};
    spec.searchHint = "Date";
    // Five columns, matched by place with the five cells below. Moving one means moving its cell
    // too, or amounts would stand under the wrong heading.
    spec.columns = {{"Date", QStringLiteral("date"), 1.8, ReportSamples::date},
                    {"Orders", QStringLiteral("orders"), 1.0, ReportSamples::count},
                    {"Total Sales", QStringLiteral("total"), 1.5, ReportSamples::amount},
                    {"Cash", QStringLiteral("cash"), 1.3, ReportSamples::amount},
                    {"Card", QStringLiteral("card"), 1.3, ReportSamples::amount}};
    spec.rows = [](const ReportsProvider& e) {
        const ReportRows<DailySalesRow> days = e.rows(DailySalesReport::rows);
        return ReportScreenRows::of<DailySalesRow>(days, [](const DailySalesRow& r) {
            // Total, cash and card are three values of the row, each shown as it comes; the total
            // is not added up from the other two.
            return QList<ReportCell>{{r.dateLabel, true},
                                     {ReportText::count(r.orders)},
                                     {ReportText::money(r.total)},
                                     {ReportText::money(r.cash)},
                                     {ReportText::money(r.card)}};
        });
    };
    spec.exportTitle = QStringLiteral("Daily Sales Summary");
    // Set apart from the titles, which say "Summary": changing the one leaves the other as it was.
    spec.exportBaseName = QStringLiteral("daily_sales_report");
    return spec;
}
} // namespace

DailySalesReportScreen::DailySalesReportScreen(const FrameHolders& frame, ReportsProvider& engine,
                                               QWidget* parent)
    : ReportScreen(frame, engine, dailySalesReportSpec(), parent) {}
