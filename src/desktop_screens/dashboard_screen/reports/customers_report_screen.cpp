/*
 * Describes the customers report as data and leaves the rest to ReportScreen. The spec names the
 * cards, columns, row builder and export titles; its functions read finished figures from the
 * ReportsProvider they are passed and turn them into text. Nothing is calculated or kept here.
 */
#include "desktop_screens/dashboard_screen/reports/customers_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/customers_report.h"
#include "providers/reports_provider.h"

namespace {
ReportScreenSpec customersReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::customers;
    spec.title = "Customers Report";
    spec.tableTitle = "Customers Report";
    spec.cards = {
        {"Total Customers", QStringLiteral("people"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(CustomersReport::totalCount));
         }},
        {"Revenue From Customers", QStringLiteral("payments"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(CustomersReport::totalRevenue));
         }},
        {"Top Spender", QStringLiteral("trophy"), ReportColours::orange, [](const ReportsProvider& e) {
             // Passed on as it is, unlike the two cards before it, which format a count and an
             // amount.
             return e.figure(CustomersReport::topSpender);
         }}};
    spec.searchHint = "Name / Phone / City";
    // The cells built in spec.rows carry no key, so they must come in the order of these columns:
    // the fourth column, "Total Orders", takes the fourth cell, r.orders.
    spec.columns = {{"Name", QStringLiteral("name"), 2.0},
                    {"Phone", QStringLiteral("phone"), 1.5, ReportSamples::phone},
                    {"City", QStringLiteral("city"), 1.3},
                    {"Total Orders", QStringLiteral("orders"), 1.0, ReportSamples::count},
                    {"Total Spent", QStringLiteral("spent"), 1.3, ReportSamples::amount},
                    {"Last Order", QStringLiteral("last"), 1.3, ReportSamples::date}};
    // The function captures nothing and gets the provider at each call, so it stays valid after
    // the spec is handed over.
    spec.rows = [](const ReportsProvider& e) {
        return ReportScreenRows::of<CustomerRow>(e.rows(CustomersReport::rows), [](const CustomerRow& r) {
            return QList<ReportCell>{{r.name, true},
                                     {r.phone},
                                     {r.city},
                                     {ReportText::count(r.orders)},
                                     {ReportText::money(r.spent)},
                                     {r.lastLabel}};
        });
    };
    spec.exportTitle = QStringLiteral("Customers Report");
    spec.exportBaseName = QStringLiteral("customers_report");
    return spec;
}
} // namespace

// The spec comes from a free function because it is needed before the base class, and so any
// member, exists.
CustomersReportScreen::CustomersReportScreen(const FrameHolders& frame, ReportsProvider& engine,
                                             QWidget* parent)
    : ReportScreen(frame, engine, customersReportSpec(), parent) {}
