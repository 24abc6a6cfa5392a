/*
 * Describes the purchase report to the report engine: the list it needs, its build, its figures
 * and its summary line. It reads no orders, so a build goes straight to the report worker, which
 * makes the table from the purchases already in the base.
 */
#include "providers/reports/purchase_report.h"

#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildPurchaseReport(ReportSources sources) {
    // The base and the period are copied into the task, which then needs nothing of sources while
    // it runs on the worker.
    std::function<std::shared_ptr<const ReportTable>()> build = [base = sources.base,
                                                                 period = sources.period] {
        return std::shared_ptr<const ReportTable>(PurchaseReportTable::build(*base, period));
    };
    co_return co_await onReportWorker(std::move(build));
}

} // namespace

const ReportDescriptor& PurchaseReport::descriptor() {
    // The summary finds totalCount and totalAmount by name among the figures, so both must stay
    // listed there; a missing one would show as an empty value and log a warning.
    static const ReportDescriptor purchase{
        .type = ReportType::purchase,
        .title = QStringLiteral("Purchase Report"),
        .lists = ReportBase::purchases,
        .followsRange = true,
        .readsOrders = false,
        .headers = PurchaseReportTable::build(ReportBase(), std::nullopt)->headers(),
        .build = buildPurchaseReport,
        .figures = {ReportFigureOf::ofTable(
                        totalAmount, +[](const PurchaseReportTable& table) { return table.totalAmount; }),
                    ReportFigureOf::ofTable(
                        totalCount, +[](const PurchaseReportTable& table) { return table.totalCount; }),
                    ReportFigureOf::ofTable(
                        totalDue, +[](const PurchaseReportTable& table) { return table.totalDue; })},
        .summary = ReportDescriptor::countSummary(totalCount, " purchases \u2022 Total ", totalAmount),
    };
    return purchase;
}
