#include "providers/reports/purchase_report.h"

#include "providers/reports/report_worker.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildPurchaseReport(ReportSources sources) {
    std::function<std::shared_ptr<const ReportTable>()> build = [base = sources.base,
                                                                 period = sources.period] {
        return std::shared_ptr<const ReportTable>(PurchaseReportTable::build(*base, period));
    };
    co_return co_await onReportWorker(std::move(build));
}

Money purchaseAmountOf(const PurchaseReportTable& table) {
    return table.totalAmount;
}

qint64 purchaseCountOf(const PurchaseReportTable& table) {
    return table.totalCount;
}

QString purchaseSummary(const ReportView& view) {
    const PurchaseReportTable* table = view.tableAs<PurchaseReportTable>();
    return ReportDescriptor::countLine(table ? purchaseCountOf(*table) : 0, " purchases \u2022 Total ",
                                       table ? purchaseAmountOf(*table) : Money());
}

} // namespace

const ReportDescriptor& PurchaseReport::descriptor() {
    static const ReportDescriptor purchase{
        .type = ReportType::purchase,
        .title = QStringLiteral("Purchase Report"),
        .lists = ReportBase::purchases,
        .followsRange = true,
        .readsOrders = false,
        .headers = PurchaseReportTable::build(ReportBase(), std::nullopt)->headers(),
        .build = buildPurchaseReport,
        .figures = {ReportFigureOf::ofTable(totalAmount, &purchaseAmountOf),
                    ReportFigureOf::ofTable(totalCount, &purchaseCountOf),
                    ReportFigureOf::ofTable(
                        totalDue, +[](const PurchaseReportTable& table) { return table.totalDue; })},
        .summary = purchaseSummary,
    };
    return purchase;
}
