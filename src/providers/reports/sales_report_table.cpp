#include "providers/reports/sales_report_table.h"

#include "core/values/report_text.h"

#include <QHash>
#include <algorithm>

namespace {

// The name lower-cased; the name itself (shared, not copied) when it has no letter to lower.
QString lowerCasedName(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            return name.toLower();
        }
    }
    return name;
}

} // namespace

std::vector<ReportNameGroup> groupLinesByName(const std::vector<LocalReportService::NameTotal>& lines) {
    struct Group {
        ReportNameGroup group;
        qint64 newestOrder = -1;
        qint64 line = 0;
    };
    std::vector<Group> groups;
    groups.reserve(lines.size());
    QHash<QString, size_t> groupOfKey;
    groupOfKey.reserve(static_cast<qsizetype>(lines.size()));
    for (const LocalReportService::NameTotal& total : lines) {
        const QString key = lowerCasedName(total.name);
        auto found = groupOfKey.constFind(key);
        if (found == groupOfKey.cend()) {
            found = groupOfKey.insert(key, groups.size());
            Group made;
            made.group.key = key;
            groups.push_back(made);
        }
        Group& group = groups[*found];
        group.group.quantity += total.quantity;
        group.group.amount += total.amount;
        // The spelling met first: in the newest order, on its earliest line.
        if (total.newestOrder > group.newestOrder || (total.newestOrder == group.newestOrder && total.line < group.line)) {
            group.newestOrder = total.newestOrder;
            group.line = total.line;
            group.group.name = total.name;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.newestOrder != b.newestOrder) {
            return a.newestOrder > b.newestOrder;
        }
        return a.line < b.line;
    });
    std::vector<ReportNameGroup> ordered;
    ordered.reserve(groups.size());
    for (Group& group : groups) {
        ordered.push_back(std::move(group.group));
    }
    return ordered;
}

std::shared_ptr<const SalesReportTable> SalesReportTable::build(const std::vector<LocalReportService::NameTotal>& lines,
                                                                const LocalReportService::OrderFigures& orders,
                                                                const ReportBase& base) {
    auto table = std::make_shared<SalesReportTable>();
    table->orders = orders;
    const QString none = QStringLiteral("-");
    const std::vector<ReportNameGroup> groups = groupLinesByName(lines);
    table->rows.reserve(groups.size());
    for (const ReportNameGroup& group : groups) {
        SalesRow row;
        const LocalReportService::ProductFacts* product = base.productNamed(group.key);
        row.sku = product ? product->sku : none;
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
    static const QList<QString SalesRow::*> fields{&SalesRow::sku, &SalesRow::name, &SalesRow::brand,
                                                   &SalesRow::category};
    return fields;
}
