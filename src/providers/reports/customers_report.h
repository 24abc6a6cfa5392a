#pragma once

#include "providers/reports/customers_report_table.h"
#include "providers/reports/report_descriptor.h"

// The customers report: per customer who bought in the period, the orders and what they spent.
namespace CustomersReport {
inline constexpr ReportRowsKey<CustomersReportTable> rows{ReportType::customers};
inline constexpr ReportFigureKey<qint64> totalCount{ReportType::customers, "totalCount"};
inline constexpr ReportFigureKey<Money> totalRevenue{ReportType::customers, "totalRevenue"};
// Of the shown rows, in their order.
inline constexpr ReportFigureKey<QString> topSpender{ReportType::customers, "topSpender"};

const ReportDescriptor& descriptor();
} // namespace CustomersReport
