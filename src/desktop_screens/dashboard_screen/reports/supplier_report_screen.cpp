/*
 * Sets up the supplier report by filling in a spec and passing it to ReportScreen. As in the sales
 * report, the stored functions only read the provider's figures and rows and put them into text,
 * and the base class calls them when it needs them.
 */
#include "desktop_screens/dashboard_screen/reports/supplier_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/supplier_report.h"
#include "providers/reports_provider.h"

namespace {
// Fields not set here keep the defaults of ReportScreenSpec.
ReportScreenSpec supplierReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::supplier;
    spec.title = "Supplier Report";
    spec.tableTitle = "Supplier Report";
    // The two cards read figures already summed by the provider; the amount due has a column but
    // no card.
    spec.cards = {
        {"Total Suppliers", QStringLiteral("truck"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(SupplierReport::totalCount));
         }},
        {"Total Purchased", QStringLiteral("payments"), ReportColours::teal, [](const ReportsProvider& e) {
             return ReportText::money(e.figure(SupplierReport::totalPurchased));
         }}};
    spec.searchHint = "Name / Phone / Email / City";
    spec.filterWidths = {2, 3, 1};
    // The order must be that of the cells in spec.rows, since nothing but the position ties a text
    // to its heading: index 4 is the total purchased and index 5 the due. Swapping one list alone
    // would show the amounts under each other's titles.
    spec.columns = {{"Name", QStringLiteral("name"), 2.0},
                    {"Phone", QStringLiteral("phone"), 1.4, ReportSamples::phone},
                    {"Email", QStringLiteral("email"), 2.0},
                    {"City", QStringLiteral("city"), 1.2},
                    {"Total Purchased", QStringLiteral("totalPurchased"), 1.4, ReportSamples::amount},
                    {"Due Amount", QStringLiteral("due"), 1.4, ReportSamples::amount}};
    spec.rows = [](const ReportsProvider& e) {
        // Amounts become text here, so the table never sees the numbers. The name is the one bold
        // cell.
        return ReportScreenRows::of<SupplierRow>(e.rows(SupplierReport::rows), [](const SupplierRow& r) {
            return QList<ReportCell>{{r.name, true},
                                     {r.phone},
                                     {r.email},
                                     {r.city},
                                     {ReportText::money(r.totalPurchased)},
                                     {ReportText::money(r.due)}};
        });
    };
    spec.exportTitle = QStringLiteral("Supplier Report");
    spec.exportBaseName = QStringLiteral("supplier_report");
    // The amounts are of all of a supplier's purchases, so no period is put in the subtitle.
    spec.periodSubtitle = false;
    return spec;
}
} // namespace

// The base receives a complete spec, and this class adds no state or behaviour to it.
SupplierReportScreen::SupplierReportScreen(const FrameHolders& frame, ReportsProvider& engine,
                                           QWidget* parent)
    : ReportScreen(frame, engine, supplierReportSpec(), parent) {}
