/*
 * Supplies the daily sales summary: a coroutine reads one total per day through DatabaseReader and
 * makes the table from them, and a descriptor ties it to the title, headers and figures. The three
 * figures are taken from the shown rows, not from the table as a whole, and the report asks for no
 * list of the base.
 */
#include "providers/reports/daily_sales_report.h"

#include "services/database/database_reader.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildDailySalesReport(ReportSources sources) {
    std::function<QList<LocalReportService::DayTotal>(SQLite::Database&)> read =
        [period = sources.period, stop = sources.stop](SQLite::Database& db) {
            return LocalReportService::dayTotals(db, period, stop);
        };
    const QList<LocalReportService::DayTotal> days = co_await DatabaseReader::read(std::move(read));
    // A day per row: few enough to put together here.
    co_return DailySalesReportTable::build(days);
}

} // namespace

const ReportDescriptor& DailySalesReport::descriptor() {
    // Made once, on the first call; a table built from no days is enough to supply the headers.
    static const ReportDescriptor dailySales{
        .type = ReportType::dailySales,
        .title = QStringLiteral("Daily Sales Summary"),
        .lists = 0,
        .followsRange = true,
        .readsOrders = true,
        .headers = DailySalesReportTable::build({})->headers(),
        .build = buildDailySalesReport,
        .figures = {ReportFigureOf::ofShown(daysCovered, &ShownFigures::daysCovered),
                    ReportFigureOf::ofShown(bestDay, &ShownFigures::bestDay),
                    ReportFigureOf::ofShown(averagePerDay, &ShownFigures::averagePerDay)},
        .summary = ReportDescriptor::shownSummary(" days \u2022 Avg/day ", averagePerDay),
    };
    return dailySales;
}
