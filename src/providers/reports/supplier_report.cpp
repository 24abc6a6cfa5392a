/*
 * Makes the supplier report's table on a worker thread, from the base alone, and describes the
 * report. It does not follow the range, so its key holds no chosen period and a new range leaves
 * the table standing. Both figures belong to the whole table and do not change with a search.
 */
#include "providers/reports/supplier_report.h"

#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildSupplierReport(ReportSources sources) {
    // Holding the base keeps its lists alive while the worker reads them.
    std::function<std::shared_ptr<const ReportTable>()> build = [base = sources.base] {
        return std::shared_ptr<const ReportTable>(SupplierReportTable::build(*base));
    };
    co_return co_await onReportWorker(std::move(build));
}

} // namespace

const ReportDescriptor& SupplierReport::descriptor() {
    static const ReportDescriptor supplier{
        .type = ReportType::supplier,
        .title = QStringLiteral("Supplier Report"),
        .lists = ReportBase::purchases | ReportBase::suppliers,
        .followsRange = false,
        .readsOrders = false,
        .headers = SupplierReportTable::build(ReportBase())->headers(),
        .build = buildSupplierReport,
        .figures = {ReportFigureOf::ofTable(
                        totalCount, +[](const SupplierReportTable& table) { return table.totalCount; }),
                    ReportFigureOf::ofTable(
                        totalPurchased,
                        +[](const SupplierReportTable& table) { return table.totalPurchased; })},
        .summary = ReportDescriptor::countSummary(totalCount, " suppliers \u2022 Purchased ", totalPurchased),
    };
    return supplier;
}
