/*
 * Supplies the invoice report by building the table inside the database read, so there is one step
 * to await and not a read followed by a build. The descriptor takes its three figures from the
 * table, where they cover all the orders read, whatever rows are shown. Its summary uses the
 * invoice count and the paid amount.
 */
#include "providers/reports/invoice_report.h"

#include "services/database/database_reader.h"

namespace {

QCoro::Task<std::shared_ptr<const ReportTable>> buildInvoiceReport(ReportSources sources) {
    std::function<std::shared_ptr<const ReportTable>(SQLite::Database&)> read =
        [period = sources.period, stop = sources.stop](SQLite::Database& db) {
            // Put together where it was read: the entries are moved into the table, never copied.
            return std::shared_ptr<const ReportTable>(
                InvoiceReportTable::build(LocalReportService::invoices(db, period, stop)));
        };
    co_return co_await DatabaseReader::read(std::move(read));
}

} // namespace

const ReportDescriptor& InvoiceReport::descriptor() {
    // Made on the first call and shared by later ones. An Invoices without entries is enough for
    // the headers, since headers() looks at no entry.
    static const ReportDescriptor invoice{
        .type = ReportType::invoice,
        .title = QStringLiteral("Invoice Report"),
        .lists = 0,
        .followsRange = true,
        .readsOrders = true,
        .headers = InvoiceReportTable::build({})->headers(),
        .build = buildInvoiceReport,
        .figures = {ReportFigureOf::ofTable(
                        totalCount, +[](const InvoiceReportTable& table) { return table.totalCount; }),
                    ReportFigureOf::ofTable(
                        totalPaid, +[](const InvoiceReportTable& table) { return table.totalPaid; }),
                    ReportFigureOf::ofTable(
                        outstanding, +[](const InvoiceReportTable& table) { return table.outstanding; })},
        .summary = ReportDescriptor::countSummary(totalCount, " invoices \u2022 Paid ", totalPaid),
    };
    return invoice;
}
