#include "providers/reports/inventory_report.h"

#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildInventoryReport(ReportSources sources) {
    std::function<std::shared_ptr<const ReportTable>()> build = [base = sources.base] {
        return std::shared_ptr<const ReportTable>(InventoryReportTable::build(*base));
    };
    co_return co_await onReportWorker(std::move(build));
}

Money inventoryStockValueOf(const InventoryReportTable& table) {
    return table.totalStockValue;
}

QString inventorySummary(const ReportView& view) {
    const InventoryReportTable* table = view.tableAs<InventoryReportTable>();
    return ReportDescriptor::countLine(view.shownCount(), " products \u2022 Stock value ",
                                       table ? inventoryStockValueOf(*table) : Money());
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
        .figures = {ReportFigureOf::ofTable(
                        totalProducts,
                        +[](const InventoryReportTable& table) { return table.totalProducts; }),
                    ReportFigureOf::ofTable(
                        lowStockCount,
                        +[](const InventoryReportTable& table) { return table.lowStockCount; }),
                    ReportFigureOf::ofTable(totalStockValue, &inventoryStockValueOf)},
        .summary = inventorySummary,
    };
    return inventory;
}
