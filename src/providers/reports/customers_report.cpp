#include "providers/reports/customers_report.h"

#include "providers/reports/report_worker.h"
#include "services/database/database_reader.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildCustomersReport(ReportSources sources) {
    std::function<QList<LocalReportService::CustomerSpend>(SQLite::Database&)> read =
        [period = sources.period, stop = sources.stop](SQLite::Database& db) {
            return LocalReportService::customerSpends(db, period, stop);
        };
    const QList<LocalReportService::CustomerSpend> spends = co_await DatabaseReader::read(std::move(read));
    std::function<std::shared_ptr<const ReportTable>()> build = [spends, base = sources.base] {
        return std::shared_ptr<const ReportTable>(CustomersReportTable::build(spends, *base));
    };
    co_return co_await onReportWorker(std::move(build));
}

qint64 customerCountOf(const CustomersReportTable& table) {
    return table.totalCount;
}

Money customerRevenueOf(const CustomersReportTable& table) {
    return table.totalRevenue;
}

QString customersSummary(const ReportView& view) {
    const CustomersReportTable* table = view.tableAs<CustomersReportTable>();
    return ReportDescriptor::countLine(table ? customerCountOf(*table) : 0, " customers \u2022 Revenue ",
                                       table ? customerRevenueOf(*table) : Money());
}

} // namespace

const ReportDescriptor& CustomersReport::descriptor() {
    static const ReportDescriptor customers{
        .type = ReportType::customers,
        .title = QStringLiteral("Customers Report"),
        .lists = ReportBase::customers,
        .followsRange = true,
        .readsOrders = true,
        .headers = CustomersReportTable::build({}, ReportBase())->headers(),
        .build = buildCustomersReport,
        .figures = {ReportFigureOf::ofTable(totalCount, &customerCountOf),
                    ReportFigureOf::ofTable(totalRevenue, &customerRevenueOf),
                    ReportFigureOf::ofShown(topSpender, &ShownFigures::topSpender)},
        .summary = customersSummary,
    };
    return customers;
}
