/*
 * Turns the product list into rows with a stock value and a status, and adds up the totals over
 * the full list while doing so. Filtering therefore changes the rows shown but not the totals.
 * keeps adds a category test to the search test it gets from RowsReportTable.
 */
#include "providers/reports/inventory_report_table.h"

#include "core/values/report_text.h"

std::shared_ptr<const InventoryReportTable> InventoryReportTable::build(const ReportBase& base) {
    auto table = std::make_shared<InventoryReportTable>();
    table->totalProducts = base.productList.size();
    table->rows.reserve(static_cast<size_t>(base.productList.size()));
    for (const LocalReportService::ProductFacts& product : base.productList) {
        InventoryRow row;
        row.sku = product.sku;
        row.name = product.name;
        row.category = product.category;
        row.brand = product.brand;
        row.quantity = product.quantity;
        // The field named salePrice holds the purchase price, which is exported under the heading
        // "Cost Price". The stock value is worked out from the same price.
        row.salePrice = product.purchasePrice;
        // Not clamped: a negative stock lowers the value.
        row.stockValue = product.purchasePrice.times(product.quantity);
        // The order of the tests matters: a quantity of zero or less is also at or below a normal
        // alert level, but must not add to lowStockCount. With an alert at 5, a quantity of 0 is
        // out of stock, 5 is low and 6 is in stock.
        if (product.quantity <= 0) {
            row.status = QStringLiteral("Out of Stock");
        } else if (product.quantity <= product.quantityAlert) {
            row.status = QStringLiteral("Low Stock");
            ++table->lowStockCount;
        } else {
            row.status = QStringLiteral("In Stock");
        }
        table->totalStockValue += row.stockValue;
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList InventoryReportTable::headers() const {
    return {QStringLiteral("SKU"),         QStringLiteral("Product Name"), QStringLiteral("Category"),
            QStringLiteral("Brand"),       QStringLiteral("Quantity"),     QStringLiteral("Cost Price"),
            QStringLiteral("Stock Value"), QStringLiteral("Status")};
}

QStringList InventoryReportTable::exportRow(qint32 index) const {
    const InventoryRow& r = row(index);
    return {r.sku,
            r.name,
            r.category,
            r.brand,
            ReportText::count(r.quantity),
            ReportText::money(r.salePrice),
            ReportText::money(r.stockValue),
            r.status};
}

ReportTable::Keep InventoryReportTable::keeps(const ReportFilter& filter) const {
    const Keep searchedRows = RowsReportTable<InventoryRow>::keeps(filter);
    // The exact text "All" means no category test, so a product category of that name cannot be
    // picked on its own.
    if (filter.category == QLatin1String("All")) {
        return searchedRows;
    }
    // The category is copied in because the filter may be gone when the function runs. The table
    // is held only by pointer and has to outlive it. The search runs only on rows whose category
    // matches.
    return [this, searchedRows, category = filter.category](qint32 index) {
        return row(index).category == category && searchedRows(index);
    };
}

const QList<ReportRowKey<InventoryRow>>& InventoryReportTable::keys() const {
    static const QList<ReportRowKey<InventoryRow>> all{
        textKey("sku", &InventoryRow::sku),               textKey("name", &InventoryRow::name),
        textKey("category", &InventoryRow::category),     textKey("brand", &InventoryRow::brand),
        valueKey("quantity", &InventoryRow::quantity),    valueKey("salePrice", &InventoryRow::salePrice),
        valueKey("stockValue", &InventoryRow::stockValue), textKey("status", &InventoryRow::status)};
    return all;
}

const QList<QString InventoryRow::*>& InventoryReportTable::searched() const {
    // The status is left out, so searching for "low" does not find rows by their status.
    static const QList<QString InventoryRow::*> fields{&InventoryRow::sku, &InventoryRow::name,
                                                       &InventoryRow::category, &InventoryRow::brand};
    return fields;
}
