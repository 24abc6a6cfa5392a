#pragma once

#include "providers/reports/report_descriptor.h"
#include "providers/reports/supplier_report_table.h"

// The supplier report: every supplier with what was bought from it and what is still due, over every
// purchase whatever the range.
namespace SupplierReport {
inline constexpr ReportRowsKey<SupplierReportTable> rows{ReportType::supplier};
inline constexpr ReportFigureKey<qint64> totalCount{ReportType::supplier, "totalCount"};
inline constexpr ReportFigureKey<Money> totalPurchased{ReportType::supplier, "totalPurchased"};

const ReportDescriptor& descriptor();
} // namespace SupplierReport
