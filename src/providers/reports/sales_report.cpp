/*
 * Makes the sales report's table and describes the report to the provider. The build first awaits
 * the period's line sums, then groups them into rows on a worker thread. Sales, orders and
 * customers are read from the table's order figures, so a search leaves them as they are, while
 * the units follow the shown rows.
 */
#include "providers/reports/sales_report.h"

#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildSalesReport(ReportSources sources) {
    const std::shared_ptr<const ReportLineSums> sums = co_await ReportLineSumsCache::of(sources);
    // The copied pointers keep the sums and the base alive until the work ends, even if the
    // provider takes up a newer base meanwhile.
    std::function<std::shared_ptr<const ReportTable>()> build = [sums, base = sources.base] {
        return std::shared_ptr<const ReportTable>(SalesReportTable::build(sums->lines, sums->orders, *base));
    };
    co_return co_await onReportWorker(std::move(build));
}

} // namespace

const ReportDescriptor& SalesReport::descriptor() {
    // Made once, on the first call.
    static const ReportDescriptor sales{
        .type = ReportType::sales,
        .title = QStringLiteral("Sales Report"),
        .lists = ReportBase::products,
        .followsRange = true,
        .readsOrders = true,
        .headers = SalesReportTable::build({}, {}, ReportBase())->headers(),
        .build = buildSalesReport,
        .readAhead = ReportLineSumsCache::readAhead,
        .figures = {ReportFigureOf::ofTable(
                        totalAmount, +[](const SalesReportTable& table) { return table.orders.total; }),
                    ReportFigureOf::ofTable(
                        totalOrders, +[](const SalesReportTable& table) { return table.orders.count; }),
                    ReportFigureOf::ofTable(
                        totalCustomers,
                        +[](const SalesReportTable& table) { return table.orders.customers; }),
                    ReportFigureOf::ofShown(unitsSold, &ShownFigures::unitsSold)},
        .summary = ReportDescriptor::shownSummary(" products \u2022 Sales ", totalAmount),
    };
    return sales;
}
