#include "providers/reports/sales_report.h"

#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildSalesReport(ReportSources sources) {
    const std::shared_ptr<const ReportLineSums> sums = co_await ReportLineSumsCache::of(sources);
    std::function<std::shared_ptr<const ReportTable>()> build = [sums, base = sources.base] {
        return std::shared_ptr<const ReportTable>(SalesReportTable::build(sums->lines, sums->orders, *base));
    };
    co_return co_await onReportWorker(std::move(build));
}

Money salesTotalOf(const SalesReportTable& table) {
    return table.orders.total;
}

QString salesSummary(const ReportView& view) {
    const SalesReportTable* table = view.tableAs<SalesReportTable>();
    return ReportDescriptor::countLine(view.shownCount(), " products \u2022 Sales ",
                                       table ? salesTotalOf(*table) : Money());
}

} // namespace

const ReportDescriptor& SalesReport::descriptor() {
    static const ReportDescriptor sales{
        .type = ReportType::sales,
        .title = QStringLiteral("Sales Report"),
        .lists = ReportBase::products,
        .followsRange = true,
        .readsOrders = true,
        .headers = SalesReportTable::build({}, {}, ReportBase())->headers(),
        .build = buildSalesReport,
        .figures = {ReportFigureOf::ofTable(totalAmount, &salesTotalOf),
                    ReportFigureOf::ofTable(
                        totalOrders, +[](const SalesReportTable& table) { return table.orders.count; }),
                    ReportFigureOf::ofTable(
                        totalCustomers,
                        +[](const SalesReportTable& table) { return table.orders.customers; }),
                    ReportFigureOf::ofShown(unitsSold, &ShownFigures::unitsSold)},
        .summary = salesSummary,
    };
    return sales;
}
