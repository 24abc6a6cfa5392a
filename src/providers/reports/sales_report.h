#pragma once

#include "providers/reports/report_descriptor.h"
#include "providers/reports/sales_report_table.h"

// The sales report: per product sold in the period, units, amount and stock, under the period's
// sales, orders and customers and the shown rows' units.
namespace SalesReport {
inline constexpr ReportRowsKey<SalesReportTable> rows{ReportType::sales};
// The total of the orders in the period.
inline constexpr ReportFigureKey<Money> totalAmount{ReportType::sales, "totalAmount"};
inline constexpr ReportFigureKey<qint64> totalOrders{ReportType::sales, "totalOrders"};
inline constexpr ReportFigureKey<qint64> totalCustomers{ReportType::sales, "totalCustomers"};
// Of the shown rows.
inline constexpr ReportFigureKey<qint64> unitsSold{ReportType::sales, "unitsSold"};

const ReportDescriptor& descriptor();
} // namespace SalesReport
