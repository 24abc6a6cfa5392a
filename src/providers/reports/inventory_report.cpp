/*
 * Provides the inventory report from the product list of the base alone, with no database read and
 * no use of the period. The coroutine hands the whole build to onReportWorker. The descriptor
 * matches this: it asks for the products, follows no range and takes its three figures from the
 * finished table.
 */
#include "providers/reports/inventory_report.h"

#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildInventoryReport(ReportSources sources) {
    // The base is captured by value, so the job holds its own handle to it while it runs.
    std::function<std::shared_ptr<const ReportTable>()> build = [base = sources.base] {
        return std::shared_ptr<const ReportTable>(InventoryReportTable::build(*base));
    };
    co_return co_await onReportWorker(std::move(build));
}

} // namespace

const ReportDescriptor& InventoryReport::descriptor() {
    static const ReportDescriptor inventory{
        .type = ReportType::inventory,
        .title = QStringLiteral("Inventory Report"),
        .lists = ReportBase::products,
        .followsRange = false,
        .readsOrders = false,
        .headers = InventoryReportTable::build(ReportBase())->headers(),
        .build = buildInventoryReport,
        .figures =
            {ReportFigureOf::ofTable(
                 totalProducts, +[](const InventoryReportTable& table) { return table.totalProducts; }),
             ReportFigureOf::ofTable(
                 lowStockCount, +[](const InventoryReportTable& table) { return table.lowStockCount; }),
             ReportFigureOf::ofTable(
                 totalStockValue, +[](const InventoryReportTable& table) { return table.totalStockValue; })},
        .summary = ReportDescriptor::shownSummary(" products \u2022 Stock value ", totalStockValue),
    };
    return inventory;
}
