#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// The supplier report: every supplier with the total and the due of every purchase recorded against
// it, whatever its date. A supplier's purchases are those carrying its local id, else those carrying
// its server id, else those whose supplier name is its full name (letter case aside).
class SupplierReportTable : public RowsReportTable<SupplierRow> {
public:
    qint64 totalCount = 0;
    Money totalPurchased;

    static std::shared_ptr<const SupplierReportTable> build(const ReportBase& base);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;

protected:
    const QList<ReportRowKey<SupplierRow>>& keys() const override;
    const QList<QString SupplierRow::*>& searched() const override;
};
