/*
 * Describes the invoice report as data for ReportScreen: three cards, six columns, a row builder
 * and the export names. The figures and rows come finished from the ReportsProvider passed to each
 * function; what is decided here is their text form and the colours, with the status colour chosen
 * per row.
 */
#include "desktop_screens/dashboard_screen/reports/invoice_report_screen.h"

#include "core/values/report_text.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports_provider.h"

namespace {
// Completed and paid in green, pending and held in orange, any other status in red.
QColor invoiceStatusColour(const QString& status) {
    // Lowered for the comparison only, so "Paid" and "PAID" are both green while the table shows
    // the status as it was written.
    const QString word = status.toLower();
    if (word == QLatin1String("completed") || word == QLatin1String("paid")) {
        return ReportColours::green;
    }
    if (word == QLatin1String("pending") || word == QLatin1String("hold")) {
        return ReportColours::orange;
    }
    // An empty status ends here as well, so a new status word is red until it is added above.
    return ReportColours::red;
}

ReportScreenSpec invoiceReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::invoice;
    spec.title = "Invoice Report";
    spec.tableTitle = "Invoice Report";
    spec.cards = {
        {"Total Invoices", QStringLiteral("receipt"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(InvoiceReport::totalCount));
         }},
        {"Total Paid", QStringLiteral("check_circle"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(InvoiceReport::totalPaid));
         }},
        {"Outstanding", QStringLiteral("pending"), ReportColours::orange, [](const ReportsProvider& e) {
             // Read as a figure of its own, not worked out here from the amount paid.
             return ReportText::money(e.figure(InvoiceReport::outstanding));
         }}};
    spec.searchHint = "Invoice / Customer / Status";
    // The cells below must keep this order, since place alone ties a cell to its heading: the
    // fourth, r.amount, stands under "Amount".
    spec.columns = {{"Invoice No", QStringLiteral("invoiceNo"), 1.4, ReportSamples::orderNumber},
                    {"Customer", QStringLiteral("customer"), 2.0},
                    {"Date", QStringLiteral("date"), 1.4, ReportSamples::date},
                    {"Amount", QStringLiteral("amount"), 1.2, ReportSamples::amount},
                    {"Payment", QStringLiteral("payment"), 1.2},
                    {"Status", QStringLiteral("status"), 1.2}};
    spec.rows = [](const ReportsProvider& e) {
        return ReportScreenRows::of<InvoiceRow>(e.rows(InvoiceReport::rows), [](const InvoiceRow& r) {
            // Number and customer have fixed colours; the status alone gets one that depends on
            // its value.
            return QList<ReportCell>{{r.invoiceNo, true, ReportColours::teal},
                                     {r.customer, false, ReportColours::darkTeal},
                                     {r.dateLabel},
                                     {ReportText::money(r.amount)},
                                     {r.payment},
                                     {r.status, true, invoiceStatusColour(r.status)}};
        });
    };
    spec.exportTitle = QStringLiteral("Invoice Report");
    spec.exportBaseName = QStringLiteral("invoice_report");
    return spec;
}
} // namespace

// The finished spec goes straight to the base class, and this class keeps no state of its own.
InvoiceReportScreen::InvoiceReportScreen(const FrameHolders& frame, ReportsProvider& engine, QWidget* parent)
    : ReportScreen(frame, engine, invoiceReportSpec(), parent) {}
