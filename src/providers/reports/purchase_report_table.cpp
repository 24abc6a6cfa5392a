/*
 * Picks the purchases dated in a period and makes the purchase report's rows and totals from them.
 * One struct turns the optional period into text bounds and tests a purchase against them; the
 * table, the total alone and the single check all use it, so they agree on what belongs to a
 * period. The rows keep the order of the base's purchase list.
 */
#include "providers/reports/purchase_report_table.h"

#include "core/values/report_text.h"
#include "models/purchase.h"

#include <QDateTime>

namespace {
// The period's bounds as the canonical texts purchase dates are kept in.
struct PurchasePeriod {
    // False when no period was given: holds() then accepts every purchase, undated ones too, and
    // never looks at the empty bounds.
    bool bounded = false;
    QString from;
    QString to;

    explicit PurchasePeriod(const std::optional<DateRange>& period)
        : bounded(period.has_value())
        , from(period ? period->startText() : QString())
        , to(period ? period->endText() : QString()) {}

    bool holds(const LocalReportService::PurchaseFacts& purchase) const {
        // The start is included and the end is not, so a purchase on the text where one period
        // ends and the next starts counts in one of them only. The texts compare character by
        // character, which gives date order only while both sides have the same fixed-width form:
        // "2025-03-09" comes before "2025-03-10", but "2025-3-9" would come after it.
        return !bounded || (purchase.dated && purchase.purchaseDate >= from && purchase.purchaseDate < to);
    }
};
} // namespace

bool PurchaseReportTable::inPeriod(const LocalReportService::PurchaseFacts& purchase,
                                   const std::optional<DateRange>& period) {
    return PurchasePeriod(period).holds(purchase);
}

// Gives the same sum as totalAmount of a table built for the same period, without making rows; the
// profit and loss report needs no more than that.
Money PurchaseReportTable::totalOf(const ReportBase& base, const std::optional<DateRange>& period) {
    const PurchasePeriod bounds(period);
    Money total;
    for (const LocalReportService::PurchaseFacts& purchase : base.purchaseList) {
        if (bounds.holds(purchase)) {
            total += purchase.total;
        }
    }
    return total;
}

std::shared_ptr<const PurchaseReportTable> PurchaseReportTable::build(const ReportBase& base,
                                                                      const std::optional<DateRange>& period) {
    auto table = std::make_shared<PurchaseReportTable>();
    // Made once before the loop, so that the period's texts are not formatted again for each
    // purchase.
    const PurchasePeriod bounds(period);
    for (const LocalReportService::PurchaseFacts& purchase : base.purchaseList) {
        if (!bounds.holds(purchase)) {
            continue;
        }
        PurchaseRow row;
        row.reference = purchase.reference;
        // The row holds the supplier as shown, and the search goes through that text.
        row.supplier = Purchase::supplierShown(purchase.supplierName);
        row.date = purchase.date;
        // An undated purchase gets here only when there is no period; its label stays empty
        // instead of showing a date.
        row.dateLabel = purchase.dated ? ReportText::rowDate(QDateTime::fromMSecsSinceEpoch(purchase.date)) : QString();
        row.total = purchase.total;
        row.paid = purchase.paid;
        row.due = purchase.due;
        row.status = purchase.status;
        // The totals are gathered while the rows are made, so they cover the whole period,
        // whatever a search later leaves shown.
        ++table->totalCount;
        table->totalAmount += purchase.total;
        table->totalDue += purchase.due;
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList PurchaseReportTable::headers() const {
    return {QStringLiteral("Reference"), QStringLiteral("Supplier"), QStringLiteral("Date"),
            QStringLiteral("Total Amount"), QStringLiteral("Paid"), QStringLiteral("Due"), QStringLiteral("Status")};
}

QStringList PurchaseReportTable::exportRow(qint32 index) const {
    const PurchaseRow& r = row(index);
    // The cells follow the order of headers(). The date goes out as its label, not as
    // milliseconds.
    return {r.reference,
            r.supplier,
            r.dateLabel,
            ReportText::money(r.total),
            ReportText::money(r.paid),
            ReportText::money(r.due),
            r.status};
}

const QList<ReportRowKey<PurchaseRow>>& PurchaseReportTable::keys() const {
    // The date has two keys: the milliseconds, which follow time, and the label, which is plain
    // text.
    static const QList<ReportRowKey<PurchaseRow>> all{
        textKey("reference", &PurchaseRow::reference), textKey("supplier", &PurchaseRow::supplier),
        valueKey("date", &PurchaseRow::date),          textKey("dateLabel", &PurchaseRow::dateLabel),
        valueKey("total", &PurchaseRow::total),        valueKey("paid", &PurchaseRow::paid),
        valueKey("due", &PurchaseRow::due),            textKey("status", &PurchaseRow::status)};
    return all;
}

const QList<QString PurchaseRow::*>& PurchaseReportTable::searched() const {
    static const QList<QString PurchaseRow::*> fields{&PurchaseRow::reference, &PurchaseRow::supplier,
                                                      &PurchaseRow::status};
    return fields;
}
