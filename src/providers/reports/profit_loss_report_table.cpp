/*
 * Turns the sold lines into one row per product group and gathers the report's totals. The lines
 * are grouped with the help of the base's product dictionary, and the costs of the rows add up to
 * the cost of goods. The sales total comes from the orders and not from the rows, so the gross
 * profit can differ from the sum of the row profits.
 */
#include "providers/reports/profit_loss_report_table.h"

#include "core/values/report_text.h"
#include "providers/reports/sold_product_groups.h"

namespace {
// A share of the revenue as a percentage; 0 when the revenue is not above 0.
double percentOf(Money part, Money revenue) {
    // The test keeps a zero revenue out of the division. A part of 25 in a revenue of 200 gives
    // 12.5, and a loss of 50 gives -25.
    return revenue.isPositive() ? part.ratioTo(revenue) * 100.0 : 0.0;
}
} // namespace

std::shared_ptr<const ProfitLossReportTable>
ProfitLossReportTable::build(const std::vector<LocalReportService::LineTotal>& lines,
                             const LocalReportService::OrderFigures& orders, Money purchaseTotal,
                             const ReportBase& base) {
    auto table = std::make_shared<ProfitLossReportTable>();
    table->salesTotal = orders.total;
    table->purchaseTotal = purchaseTotal;
    // productDictionary must not be null here.
    for (const SoldProductGroup& group : groupSoldLines(lines, *base.productDictionary)) {
        const ProductDictionary::Product* product = group.product;
        ProfitLossRow row;
        row.name = group.name;
        row.qty = group.quantity;
        row.revenue = group.amount;
        // Every line of the group is of the one product: its cost price times the units is exact.
        row.cost = product ? product->purchasePrice.times(group.quantity) : Money();
        // Three units with a cost price of 40, sold for 150 together, cost 120 and leave a profit
        // of 30, a margin of 20. Without a known product the cost is zero and the whole revenue is
        // profit.
        row.profit = row.revenue - row.cost;
        row.margin = percentOf(row.profit, row.revenue);
        // Added before the row is moved away in the next step.
        table->cogs += row.cost;
        table->rows.push_back(std::move(row));
    }
    return table;
}

double ProfitLossReportTable::grossMargin() const {
    // Measured against the orders' total, while a row's margin is measured against the revenue of
    // its own lines.
    return percentOf(grossProfit(), salesTotal);
}

QStringList ProfitLossReportTable::headers() const {
    // The columns stand in the order of the cells in exportRow(); a change to one needs the same
    // change in the other.
    return {QStringLiteral("Product Name"), QStringLiteral("Qty Sold"), QStringLiteral("Revenue"),
            QStringLiteral("Cost (COGS)"),  QStringLiteral("Profit"),   QStringLiteral("Margin %")};
}

QStringList ProfitLossReportTable::exportRow(qint32 index) const {
    const ProfitLossRow& r = row(index);
    return {r.name,
            ReportText::count(r.qty),
            ReportText::money(r.revenue),
            ReportText::money(r.cost),
            ReportText::money(r.profit),
            ReportText::percent(r.margin)};
}

const QList<ReportRowKey<ProfitLossRow>>& ProfitLossReportTable::keys() const {
    // Static because the method returns a reference, which must outlive the call; all tables share
    // the one list.
    static const QList<ReportRowKey<ProfitLossRow>> all{
        textKey("name", &ProfitLossRow::name),          valueKey("qty", &ProfitLossRow::qty),
        valueKey("revenue", &ProfitLossRow::revenue),   valueKey("cost", &ProfitLossRow::cost),
        valueKey("profit", &ProfitLossRow::profit),     valueKey("margin", &ProfitLossRow::margin)};
    return all;
}

const QList<QString ProfitLossRow::*>& ProfitLossReportTable::searched() const {
    static const QList<QString ProfitLossRow::*> fields{&ProfitLossRow::name};
    return fields;
}
