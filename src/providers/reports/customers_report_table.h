#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// The customers report: every registered customer with the period's orders placed under their name
// (trimmed and lower-cased on both sides), what they spent and their newest order.
class CustomersReportTable : public RowsReportTable<CustomerRow> {
public:
    qint64 totalCount = 0;
    Money totalRevenue;

    static std::shared_ptr<const CustomersReportTable> build(const QList<LocalReportService::CustomerSpend>& spends,
                                                             const ReportBase& base);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    ShownFigures shownFigures(const std::vector<qint32>& shown) const override;

protected:
    const QList<ReportRowKey<CustomerRow>>& keys() const override;
    const QList<QString CustomerRow::*>& searched() const override;
};
