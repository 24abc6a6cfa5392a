/*
 * Sets up the purchase report for the shared ReportScreen without any behaviour of its own. The
 * spec pairs three summary cards and a seven-column table with capture-free lambdas that take the
 * engine as an argument and turn its figures and rows into display text. Nothing is computed here:
 * totals, paid and due amounts come ready from the engine and are only formatted.
 */
#include "desktop_screens/dashboard_screen/reports/purchase_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/purchase_report.h"
#include "providers/reports_provider.h"

namespace {
ReportScreenSpec purchaseReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::purchase;
    spec.title = "Purchase Report";
    spec.tableTitle = "Purchase Report";
    spec.cards = {
        {"Total Purchases", QStringLiteral("cart"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             // This figure is a number of purchases, so it is formatted as a count, while the two
             // cards after it go through the money format.
             return ReportText::count(e.figure(PurchaseReport::totalCount));
         }},
        {"Total Amount", QStringLiteral("payments"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(PurchaseReport::totalAmount));
         }},
        {"Total Due", QStringLiteral("money_off"), ReportColours::red, [](const ReportsProvider& e) {
             return ReportText::money(e.figure(PurchaseReport::totalDue));
         }}};
    spec.searchHint = "Reference / Supplier / Status";
    // Columns and cells are matched by position. A column added, removed or moved here needs the
    // same change in the cell list of spec.rows, or values appear under the wrong heading.
    spec.columns = {{"Reference", QStringLiteral("reference"), 1.2},
                    {"Supplier", QStringLiteral("supplier"), 2.0},
                    {"Date", QStringLiteral("date"), 1.4, ReportSamples::date},
                    {"Total Amount", QStringLiteral("total"), 1.2, ReportSamples::amount},
                    {"Paid", QStringLiteral("paid"), 1.2, ReportSamples::amount},
                    {"Due", QStringLiteral("due"), 1.2, ReportSamples::amount},
                    {"Status", QStringLiteral("status"), 1.2}};
    spec.rows = [](const ReportsProvider& e) {
        return ReportScreenRows::of<PurchaseRow>(e.rows(PurchaseReport::rows), [](const PurchaseRow& r) {
            // The cells follow the column order, from reference to status; the date and the status
            // are shown as the row supplies them, without formatting.
            return QList<ReportCell>{{r.reference, true, ReportColours::teal},
                                     {r.supplier, false, ReportColours::darkTeal},
                                     {r.dateLabel},
                                     {ReportText::money(r.total)},
                                     {ReportText::money(r.paid)},
                                     {ReportText::money(r.due)},
                                     {r.status}};
        });
    };
    spec.exportTitle = QStringLiteral("Purchase Report");
    spec.exportBaseName = QStringLiteral("purchase_report");
    return spec;
}
} // namespace

PurchaseReportScreen::PurchaseReportScreen(const FrameHolders& frame, ReportsProvider& engine,
                                           QWidget* parent)
    : ReportScreen(frame, engine, purchaseReportSpec(), parent) {}
