/*
 * Describes the profit and loss report to the report engine: its build, its figures and its
 * summary line. A build first awaits the sums of the order lines, then puts the table together on
 * the report worker from those sums, the base's lists and the period's purchase total. The figures
 * read the finished table, and the summary is worked out from two of them.
 */
#include "providers/reports/profit_loss_report.h"

#include "core/values/report_text.h"
#include "providers/reports/purchase_report_table.h"
#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildProfitLossReport(ReportSources sources) {
    const std::shared_ptr<const ReportLineSums> sums = co_await ReportLineSumsCache::of(sources);
    // The task holds its own shared pointers to the sums and the base, so both stay alive on the
    // worker whatever becomes of sources.
    std::function<std::shared_ptr<const ReportTable>()> build = [sums, base = sources.base,
                                                                 period = sources.period] {
        return std::shared_ptr<const ReportTable>(ProfitLossReportTable::build(
            sums->lines, sums->orders, PurchaseReportTable::totalOf(*base, period), *base));
    };
    co_return co_await onReportWorker(std::move(build));
}

QString profitLossSummary(const ReportDescriptor& report, const ReportView& view) {
    // Both figures come from the same table, whose gross profit is salesTotal - cogs, so adding
    // cogs back gives the sales: a profit of 400 and goods of 600 give a revenue of 1,000.
    const Money profit = report.figure(ProfitLossReport::grossProfit, view);
    // The revenue of the report's own period (the sales report may hold another).
    const Money revenue = profit + report.figure(ProfitLossReport::cogs, view);
    return QStringLiteral("Revenue ") + ReportText::money(revenue) + QStringLiteral(" \u2022 Gross profit ") +
           ReportText::money(profit);
}

} // namespace

const ReportDescriptor& ProfitLossReport::descriptor() {
    // Made once, on the first call. The headers are taken from a table built of nothing, which
    // works because a default ReportBase already holds an empty product dictionary for build() to
    // dereference. The products are listed for their cost prices and the purchases for their
    // total.
    static const ReportDescriptor profitLoss{
        .type = ReportType::profitLoss,
        .title = QStringLiteral("Profit & Loss"),
        .lists = ReportBase::products | ReportBase::purchases,
        .followsRange = true,
        .readsOrders = true,
        .headers = ProfitLossReportTable::build({}, {}, Money(), ReportBase())->headers(),
        .build = buildProfitLossReport,
        .readAhead = ReportLineSumsCache::readAhead,
        .figures = {ReportFigureOf::ofTable(
                        salesTotal, +[](const ProfitLossReportTable& table) { return table.salesTotal; }),
                    ReportFigureOf::ofTable(
                        purchaseTotal,
                        +[](const ProfitLossReportTable& table) { return table.purchaseTotal; }),
                    ReportFigureOf::ofTable(
                        cogs, +[](const ProfitLossReportTable& table) { return table.cogs; }),
                    ReportFigureOf::ofTable(
                        grossProfit, +[](const ProfitLossReportTable& table) { return table.grossProfit(); }),
                    ReportFigureOf::ofTable(
                        grossMargin,
                        +[](const ProfitLossReportTable& table) { return table.grossMargin(); })},
        .summary = profitLossSummary,
    };
    return profitLoss;
}
