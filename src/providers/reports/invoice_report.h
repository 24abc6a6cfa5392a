#pragma once

#include "providers/reports/invoice_report_table.h"
#include "providers/reports/report_descriptor.h"

// The invoice report: one row per order of the period, newest first, with what was paid and what is
// still outstanding.
namespace InvoiceReport {
inline constexpr ReportRowsKey<InvoiceReportTable> rows{ReportType::invoice};
inline constexpr ReportFigureKey<qint64> totalCount{ReportType::invoice, "totalCount"};
inline constexpr ReportFigureKey<Money> totalPaid{ReportType::invoice, "totalPaid"};
inline constexpr ReportFigureKey<Money> outstanding{ReportType::invoice, "outstanding"};

const ReportDescriptor& descriptor();
} // namespace InvoiceReport
