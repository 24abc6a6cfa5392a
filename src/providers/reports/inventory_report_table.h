#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// The inventory report: every product as it stands, with its stock value and status; narrowed by a
// category (exactly as written) besides the search. The cards cover every product.
class InventoryReportTable : public RowsReportTable<InventoryRow> {
public:
    qint64 totalProducts = 0;
    qint64 lowStockCount = 0;
    Money totalStockValue;

    static std::shared_ptr<const InventoryReportTable> build(const ReportBase& base);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    Keep keeps(const ReportFilter& filter) const override;

protected:
    const QList<ReportRowKey<InventoryRow>>& keys() const override;
    const QList<QString InventoryRow::*>& searched() const override;
};
