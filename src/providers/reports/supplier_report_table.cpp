/*
 * Adds up the purchases in one pass, each under its supplier number and under its lower-cased
 * supplier name, then walks the suppliers and gives each the first sums that match. Rows keep the
 * order of the base's supplier list, and a supplier without purchases still gets one.
 */
#include "providers/reports/supplier_report_table.h"

#include "core/values/report_text.h"

#include <QHash>

namespace {
struct SupplierSums {
    Money total;
    Money due;
};
} // namespace

std::shared_ptr<const SupplierReportTable> SupplierReportTable::build(const ReportBase& base) {
    auto table = std::make_shared<SupplierReportTable>();
    QHash<qint64, SupplierSums> byNumber;
    QHash<QString, SupplierSums> byName;
    for (const LocalReportService::PurchaseFacts& purchase : base.purchaseList) {
        // One map serves local and server ids alike, since a purchase carries a single number that
        // is looked up as either.
        SupplierSums& number = byNumber[purchase.supplierId];
        number.total += purchase.total;
        number.due += purchase.due;
        SupplierSums& name = byName[purchase.supplierName.toLower()];
        name.total += purchase.total;
        name.due += purchase.due;
        // Added here rather than from the rows: with 100 bought from a listed supplier and 40 from
        // one not listed, the total is 140 though the rows show 100.
        table->totalPurchased += purchase.total;
    }
    table->totalCount = base.supplierList.size();
    for (const LocalReportService::ContactFacts& supplier : base.supplierList) {
        SupplierRow row;
        // Also the key for the match by name below, so joining the parts differently would lose
        // those matches.
        row.name = supplier.firstName + QLatin1Char(' ') + supplier.lastName;
        row.phone = supplier.phone;
        row.email = supplier.email;
        row.city = supplier.city;
        // One source or the next, never added together.
        const SupplierSums* sums = nullptr;
        // A purchase of 100 sits in both maps, so adding the match by name to this one would count
        // it as 200.
        if (const auto found = byNumber.constFind(supplier.id); found != byNumber.cend()) {
            sums = &*found;
        } else if (const auto server = supplier.serverId ? byNumber.constFind(*supplier.serverId) : byNumber.cend();
                   server != byNumber.cend()) {
            sums = &*server;
        } else if (const auto named = byName.constFind(row.name.toLower()); named != byName.cend()) {
            sums = &*named;
        }
        // The pointer still holds, as neither map changes after the first loop.
        if (sums != nullptr) {
            row.totalPurchased = sums->total;
            row.due = sums->due;
        }
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList SupplierReportTable::headers() const {
    return {QStringLiteral("Name"), QStringLiteral("Phone"),           QStringLiteral("Email"),
            QStringLiteral("City"), QStringLiteral("Total Purchased"), QStringLiteral("Due Amount")};
}

QStringList SupplierReportTable::exportRow(qint32 index) const {
    const SupplierRow& r = row(index);
    // In the column order of headers().
    return {r.name, r.phone, r.email, r.city, ReportText::money(r.totalPurchased), ReportText::money(r.due)};
}

const QList<ReportRowKey<SupplierRow>>& SupplierReportTable::keys() const {
    static const QList<ReportRowKey<SupplierRow>> all{
        textKey("name", &SupplierRow::name),   textKey("phone", &SupplierRow::phone),
        textKey("email", &SupplierRow::email), textKey("city", &SupplierRow::city),
        valueKey("totalPurchased", &SupplierRow::totalPurchased), valueKey("due", &SupplierRow::due)};
    return all;
}

const QList<QString SupplierRow::*>& SupplierReportTable::searched() const {
    static const QList<QString SupplierRow::*> fields{&SupplierRow::name, &SupplierRow::phone, &SupplierRow::email,
                                                      &SupplierRow::city};
    return fields;
}
