#pragma once

#include "providers/reports/daily_sales_report_table.h"
#include "providers/reports/report_descriptor.h"

// The daily sales summary: per day of the period that had orders, their number, total and the parts
// paid by cash and by card; its figures follow the shown days.
namespace DailySalesReport {
inline constexpr ReportRowsKey<DailySalesReportTable> rows{ReportType::dailySales};
inline constexpr ReportFigureKey<qint64> daysCovered{ReportType::dailySales, "daysCovered"};
inline constexpr ReportFigureKey<QString> bestDay{ReportType::dailySales, "bestDay"};
inline constexpr ReportFigureKey<Money> averagePerDay{ReportType::dailySales, "averagePerDay"};

const ReportDescriptor& descriptor();
} // namespace DailySalesReport
