#pragma once

#include "core/values/date_range.h"
#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

#include <optional>

// The purchase report: every purchase dated in the period (by its purchase date, not the day it was
// recorded), newest recorded first.
class PurchaseReportTable : public RowsReportTable<PurchaseRow> {
public:
    qint64 totalCount = 0;
    Money totalAmount;
    Money totalDue;

    static std::shared_ptr<const PurchaseReportTable> build(const ReportBase& base, const std::optional<DateRange>& period);
    // Whether a purchase's date lies in the period (every dated one without a period).
    static bool inPeriod(const LocalReportService::PurchaseFacts& purchase, const std::optional<DateRange>& period);
    // The total of the purchases dated in the period.
    static Money totalOf(const ReportBase& base, const std::optional<DateRange>& period);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;

protected:
    const QList<ReportRowKey<PurchaseRow>>& keys() const override;
    const QList<QString PurchaseRow::*>& searched() const override;
};
