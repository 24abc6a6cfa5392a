#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"
#include "providers/reports/sold_product_groups.h"

// The sales report: per product sold in the period, the units, the amount and the product's SKU,
// brand, category and stock now (a "-" for lines of no known product, one row per name).
class SalesReportTable : public RowsReportTable<SalesRow> {
public:
    LocalReportService::OrderFigures orders;

    static std::shared_ptr<const SalesReportTable>
    build(const std::vector<LocalReportService::LineTotal>& lines,
          const LocalReportService::OrderFigures& orders, const ReportBase& base);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    ShownFigures shownFigures(const std::vector<qint32>& shown) const override;

protected:
    const QList<ReportRowKey<SalesRow>>& keys() const override;
    const QList<QString SalesRow::*>& searched() const override;
};
