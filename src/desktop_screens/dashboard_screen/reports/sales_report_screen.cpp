/*
 * Describes the sales report as data and hands it to ReportScreen, which does the work of a
 * screen. The description holds the cards, the columns and the functions that turn the provider's
 * figures and rows into text. Nothing is computed here: the functions read results the provider
 * already holds, and they are given the provider at each call.
 */
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/sales_report.h"
#include "providers/reports_provider.h"

namespace {
// The functions stored in the spec capture nothing, so the spec can be built before the screen
// exists and depends on no provider's lifetime.
ReportScreenSpec salesReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::sales;
    spec.title = "Sales Report";
    spec.tableTitle = "Sales Report";
    // Each card's function picks one figure and its format: money for the amount, a plain count
    // for the other three.
    spec.cards = {
        {"New Sales", QStringLiteral("person_add"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(SalesReport::totalAmount));
         }},
        {"Total Orders", QStringLiteral("shopping_bag"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(SalesReport::totalOrders));
         }},
        {"Total Customers", QStringLiteral("people"), ReportColours::pink,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(SalesReport::totalCustomers));
         }},
        {"Units Sold", QStringLiteral("trophy"), ReportColours::orange, [](const ReportsProvider& e) {
             return ReportText::count(e.figure(SalesReport::unitsSold));
         }}};
    spec.searchHint = "SKU / Product / Brand";
    // Columns and cells are paired by position. "Sold Qty" is the column at index 4 and shows the
    // cell at index 4 below, so adding or moving a column means doing the same in spec.rows. The
    // key is what the header's sort mark is matched against, not the title.
    spec.columns = {{"SKU", QStringLiteral("sku"), 0.8, ReportSamples::sku},
                    {"Product Name", QStringLiteral("name"), 2.5},
                    {"Brand", QStringLiteral("brand"), 1.2},
                    {"Category", QStringLiteral("category"), 1.2},
                    {"Sold Qty", QStringLiteral("soldQty"), 1.0, ReportSamples::count},
                    {"Sold Amount", QStringLiteral("soldAmount"), 1.2, ReportSamples::amount},
                    {"Instock Qty", QStringLiteral("instock"), 1.0, ReportSamples::count}};
    spec.rows = [](const ReportsProvider& e) {
        // The function makes the cells of one row when asked, so a long report does not have all
        // its texts made at once. The second value of a cell marks it bold, here for the product's
        // name alone.
        return ReportScreenRows::of<SalesRow>(e.rows(SalesReport::rows), [](const SalesRow& r) {
            return QList<ReportCell>{{r.sku},
                                     {r.name, true},
                                     {r.brand},
                                     {r.category},
                                     {ReportText::count(r.soldQty)},
                                     {ReportText::money(r.soldAmount)},
                                     {ReportText::count(r.instock)}};
        });
    };
    spec.exportTitle = QStringLiteral("Sales Report");
    spec.exportBaseName = QStringLiteral("sales_report");
    return spec;
}
} // namespace

// The spec is finished before the base class is constructed, so it is made by a free function and
// not by a member.
SalesReportScreen::SalesReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent)
    : ReportScreen(frame, engine, salesReportSpec(), parent) {}
