#pragma once

#include "providers/reports/profit_loss_report_table.h"
#include "providers/reports/report_descriptor.h"

// The profit and loss report: per product sold in the period, revenue, cost and profit, under the
// period's own sales, cost of goods, gross profit and margin (the sales report may hold another
// period), and its purchases for information.
namespace ProfitLossReport {
inline constexpr ReportRowsKey<ProfitLossReportTable> rows{ReportType::profitLoss};
inline constexpr ReportFigureKey<Money> salesTotal{ReportType::profitLoss, "salesTotal"};
// The purchases dated in the period.
inline constexpr ReportFigureKey<Money> purchaseTotal{ReportType::profitLoss, "purchaseTotal"};
inline constexpr ReportFigureKey<Money> cogs{ReportType::profitLoss, "cogs"};
inline constexpr ReportFigureKey<Money> grossProfit{ReportType::profitLoss, "grossProfit"};
// A percentage of the sales.
inline constexpr ReportFigureKey<double> grossMargin{ReportType::profitLoss, "grossMargin"};

const ReportDescriptor& descriptor();
} // namespace ProfitLossReport
