#pragma once

#include "providers/reports/purchase_report_table.h"
#include "providers/reports/report_descriptor.h"

// The purchase report: every purchase dated in the period, with its total, paid and due amounts.
namespace PurchaseReport {
inline constexpr ReportRowsKey<PurchaseReportTable> rows{ReportType::purchase};
// The total of the purchases dated in the period, whatever the search.
inline constexpr ReportFigureKey<Money> totalAmount{ReportType::purchase, "totalAmount"};
inline constexpr ReportFigureKey<qint64> totalCount{ReportType::purchase, "totalCount"};
inline constexpr ReportFigureKey<Money> totalDue{ReportType::purchase, "totalDue"};

const ReportDescriptor& descriptor();
} // namespace PurchaseReport
