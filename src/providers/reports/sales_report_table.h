#pragma once

#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"

// A period's item lines added up per product name, letter case aside: the name as written on the
// first item met walking the orders newest first (each order's items in their stored order), and the
// groups in the order they are first met.
struct ReportNameGroup {
    QString key; // the name lower-cased
    QString name;
    qint64 quantity = 0;
    Money amount;
};
std::vector<ReportNameGroup> groupLinesByName(const std::vector<LocalReportService::NameTotal>& lines);

// The sales report: per product name sold in the period, the units, the amount and the stock now.
class SalesReportTable : public RowsReportTable<SalesRow> {
public:
    LocalReportService::OrderFigures orders;

    static std::shared_ptr<const SalesReportTable> build(const std::vector<LocalReportService::NameTotal>& lines,
                                                         const LocalReportService::OrderFigures& orders,
                                                         const ReportBase& base);

    QStringList headers() const override;
    QStringList exportRow(qint32 row) const override;
    ShownFigures shownFigures(const std::vector<qint32>& shown) const override;

protected:
    const QList<ReportRowKey<SalesRow>>& keys() const override;
    const QList<QString SalesRow::*>& searched() const override;
};
