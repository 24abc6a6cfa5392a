#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// The daily sales report: per local day of the period that had orders, newest day first, the
// orders, their total and the parts paid by cash and by card.
class DailySalesReportTable : public RowsReportTable<DailySalesRow> {
public:
    static std::shared_ptr<const DailySalesReportTable> build(const QList<LocalReportService::DayTotal>& days);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    ShownFigures shownFigures(const std::vector<qint32>& shown) const override;

protected:
    const QList<ReportRowKey<DailySalesRow>>& keys() const override;
    const QList<QString DailySalesRow::*>& searched() const override;
};
