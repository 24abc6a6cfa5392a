#pragma once

#include "providers/reports/inventory_report_table.h"
#include "providers/reports/report_descriptor.h"

// The inventory report: every product with its stock and its value, whatever the range; its figures
// ignore the category and the search.
namespace InventoryReport {
inline constexpr ReportRowsKey<InventoryReportTable> rows{ReportType::inventory};
inline constexpr ReportFigureKey<qint64> totalProducts{ReportType::inventory, "totalProducts"};
inline constexpr ReportFigureKey<qint64> lowStockCount{ReportType::inventory, "lowStockCount"};
inline constexpr ReportFigureKey<Money> totalStockValue{ReportType::inventory, "totalStockValue"};

const ReportDescriptor& descriptor();
} // namespace InventoryReport
