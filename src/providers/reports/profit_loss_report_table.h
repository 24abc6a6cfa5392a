#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// The profit and loss report: per product sold in the period (one row per name for lines of no
// known product, which cost nothing), the units, the revenue of its lines, their cost at the
// product's cost price, the profit and the margin; and the period's sales total, cost of goods and
// purchases.
class ProfitLossReportTable : public RowsReportTable<ProfitLossRow> {
public:
    Money salesTotal;
    Money cogs;
    Money purchaseTotal;

    static std::shared_ptr<const ProfitLossReportTable>
    build(const std::vector<LocalReportService::LineTotal>& lines,
          const LocalReportService::OrderFigures& orders, Money purchaseTotal, const ReportBase& base);

    Money grossProfit() const { return salesTotal - cogs; }
    // The gross profit as a percentage of the sales, 0 when there are none.
    double grossMargin() const;

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;

protected:
    const QList<ReportRowKey<ProfitLossRow>>& keys() const override;
    const QList<QString ProfitLossRow::*>& searched() const override;
};
