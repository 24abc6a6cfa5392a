/*
 * Describes the profit and loss report as data and hands it to the shared ReportScreen. One
 * builder function fills the spec with four summary cards, the product table, a note on purchases
 * and the export names. The spec stores no figures: its lambdas capture nothing and read the
 * engine passed to them on each call, so they give whatever the engine holds at that moment.
 */
#include "desktop_screens/dashboard_screen/reports/profit_loss_report_screen.h"

#include "core/localization/app_language.h"
#include "core/values/report_text.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports_provider.h"

namespace {
// Zero counts as not negative, so a product that breaks even is green; only a loss such as -50 is
// red.
QColor profitColour(Money amount) {
    return amount.isNegative() ? ReportColours::red : ReportColours::green;
}

ReportScreenSpec profitLossReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::profitLoss;
    spec.title = "Profit & Loss";
    spec.tableTitle = "Product Profit & Loss";
    spec.cards = {
        {"Revenue", QStringLiteral("trending_up"), ReportColours::teal,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(ProfitLossReport::salesTotal));
         }},
        {"COGS", QStringLiteral("inventory"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::money(e.figure(ProfitLossReport::cogs));
         }},
        {"Gross Profit", QStringLiteral("wallet"), ReportColours::green,
         [](const ReportsProvider& e) { return ReportText::money(e.figure(ProfitLossReport::grossProfit)); },
         [](const ReportsProvider& e) {
             // Uses the same figure as the card's amount, so the colour and the number cannot
             // disagree about the sign.
             return profitColour(e.figure(ProfitLossReport::grossProfit));
         }},
        {"Gross Margin", QStringLiteral("percent"), ReportColours::orange, [](const ReportsProvider& e) {
             return ReportText::percent(e.figure(ProfitLossReport::grossMargin));
         }}};
    spec.searchHint = "Product Name";
    // Cells carry no column key, so the order here must match the list built in spec.rows: six
    // columns, six cells, name first and margin last.
    spec.columns = {{"Product Name", QStringLiteral("name"), 2.5},
                    {"Qty Sold", QStringLiteral("qty"), 1.0, ReportSamples::count},
                    {"Revenue", QStringLiteral("revenue"), 1.3, ReportSamples::amount},
                    {"Cost (COGS)", QStringLiteral("cost"), 1.3, ReportSamples::amount},
                    {"Profit", QStringLiteral("profit"), 1.3, ReportSamples::amount},
                    {"Margin %", QStringLiteral("margin"), 1.0, ReportSamples::percent}};
    spec.rows = [](const ReportsProvider& e) {
        const ReportRows<ProfitLossRow> products = e.rows(ProfitLossReport::rows);
        return ReportScreenRows::of<ProfitLossRow>(products, [](const ProfitLossRow& r) {
            return QList<ReportCell>{{r.name, true},
                                     {ReportText::count(r.qty)},
                                     {ReportText::money(r.revenue)},
                                     {ReportText::money(r.cost)},
                                     {ReportText::money(r.profit), true, profitColour(r.profit)},
                                     {ReportText::percent(r.margin)}};
        });
    };
    // The period's purchases, for information.
    spec.tableNote = [](const ReportsProvider& e) {
        // The template is translated before the amount replaces %1, so the lookup uses one
        // constant text; the other way round, the key would change with the amount.
        return Lang::translate(QStringLiteral("Period Purchases (info): %1"))
            .arg(ReportText::money(e.figure(ProfitLossReport::purchaseTotal)));
    };
    spec.exportTitle = QStringLiteral("Profit & Loss Report");
    spec.exportBaseName = QStringLiteral("profit_loss_report");
    return spec;
}
} // namespace

ProfitLossReportScreen::ProfitLossReportScreen(const FrameHolders& frame, ReportsProvider& engine,
                                               QWidget* parent)
    : ReportScreen(frame, engine, profitLossReportSpec(), parent) {}
