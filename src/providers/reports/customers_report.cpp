/*
 * Connects the customers table to the reports: a coroutine produces the table, and a descriptor
 * names its title, headers, figures and summary. The spends are read first through DatabaseReader;
 * joining them with the customer list is a second job, handed to onReportWorker, so the coroutine
 * does neither itself. The descriptor carries the coroutine as its build function.
 */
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
    // The job captures the spends and the base by value, so it needs nothing from this coroutine's
    // locals.
    std::function<std::shared_ptr<const ReportTable>()> build = [spends, base = sources.base] {
        return std::shared_ptr<const ReportTable>(CustomersReportTable::build(spends, *base));
    };
    co_return co_await onReportWorker(std::move(build));
}

} // namespace

const ReportDescriptor& CustomersReport::descriptor() {
    // Made on the first call and kept, so the returned reference stays valid. A table of no spends
    // and an empty base is enough for the headers, as headers() reads no row.
    static const ReportDescriptor customers{
        .type = ReportType::customers,
        .title = QStringLiteral("Customers Report"),
        .lists = ReportBase::customers,
        .followsRange = true,
        .readsOrders = true,
        .headers = CustomersReportTable::build({}, ReportBase())->headers(),
        .build = buildCustomersReport,
        .figures = {ReportFigureOf::ofTable(
                        totalCount, +[](const CustomersReportTable& table) { return table.totalCount; }),
                    ReportFigureOf::ofTable(
                        totalRevenue, +[](const CustomersReportTable& table) { return table.totalRevenue; }),
                    ReportFigureOf::ofShown(topSpender, &ShownFigures::topSpender)},
        .summary = ReportDescriptor::countSummary(totalCount, " customers \u2022 Revenue ", totalRevenue),
    };
    return customers;
}
