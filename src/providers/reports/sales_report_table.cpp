/*
 * Turns the period's line totals into rows through groupSoldLines and keeps the order that gives.
 * The order figures are stored as handed in, not added up from the rows. Headers and exportRow
 * list the same seven columns in the same order, so a column must be added or moved in both.
 */
#include "providers/reports/sales_report_table.h"

#include "core/values/report_text.h"

std::shared_ptr<const SalesReportTable>
SalesReportTable::build(const std::vector<LocalReportService::LineTotal>& lines,
                        const LocalReportService::OrderFigures& orders, const ReportBase& base) {
    auto table = std::make_shared<SalesReportTable>();
    table->orders = orders;
    const QString none = QStringLiteral("-");
    // The dictionary is followed without a check: a base must carry one, even the empty base from
    // which the descriptor takes its headers.
    const std::vector<SoldProductGroup> groups = groupSoldLines(lines, *base.productDictionary);
    table->rows.reserve(groups.size());
    for (const SoldProductGroup& group : groups) {
        SalesRow row;
        const ProductDictionary::Product* product = group.product;
        row.sku = product ? product->sku : none;
        // The name is the one on the lines, also for a known product, while SKU, brand, category
        // and stock come from the dictionary.
        row.name = group.name;
        row.brand = product ? product->brand : none;
        row.category = product ? product->category : none;
        row.soldQty = group.quantity;
        row.soldAmount = group.amount;
        row.instock = product ? product->quantity : 0;
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList SalesReportTable::headers() const {
    return {QStringLiteral("SKU"),      QStringLiteral("Product Name"), QStringLiteral("Brand"),
            QStringLiteral("Category"), QStringLiteral("Sold Qty"),     QStringLiteral("Sold Amount"),
            QStringLiteral("Instock Qty")};
}

QStringList SalesReportTable::exportRow(qint32 index) const {
    const SalesRow& r = row(index);
    return {r.sku,
            r.name,
            r.brand,
            r.category,
            ReportText::count(r.soldQty),
            ReportText::money(r.soldAmount),
            ReportText::count(r.instock)};
}

ShownFigures SalesReportTable::shownFigures(const std::vector<qint32>& shown) const {
    ShownFigures figures;
    for (const qint32 index : shown) {
        // The indexes pick rows of the whole table: with rows of 5, 2 and 4 units, shown {2, 0}
        // gives 4 + 5 = 9.
        figures.unitsSold += row(index).soldQty;
    }
    return figures;
}

const QList<ReportRowKey<SalesRow>>& SalesReportTable::keys() const {
    static const QList<ReportRowKey<SalesRow>> all{
        textKey("sku", &SalesRow::sku),           textKey("name", &SalesRow::name),
        textKey("brand", &SalesRow::brand),       textKey("category", &SalesRow::category),
        valueKey("soldQty", &SalesRow::soldQty), valueKey("soldAmount", &SalesRow::soldAmount),
        valueKey("instock", &SalesRow::instock)};
    return all;
}

const QList<QString SalesRow::*>& SalesReportTable::searched() const {
    // The list takes QString members, so units, amount and stock cannot be searched through it.
    static const QList<QString SalesRow::*> fields{&SalesRow::sku, &SalesRow::name, &SalesRow::brand,
                                                   &SalesRow::category};
    return fields;
}
