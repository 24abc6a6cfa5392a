/*
 * Turns day totals into rows and works out the figures for whichever rows are shown. build keeps
 * the days in the order it receives them, so their order is settled by the read. shownFigures uses
 * only the rows and the indexes passed in, and changes nothing in the table.
 */
#include "providers/reports/daily_sales_report_table.h"

#include "core/values/report_text.h"

std::shared_ptr<const DailySalesReportTable> DailySalesReportTable::build(const QList<LocalReportService::DayTotal>& days) {
    auto table = std::make_shared<DailySalesReportTable>();
    for (const LocalReportService::DayTotal& day : days) {
        DailySalesRow row;
        // The start of the local day in milliseconds, so that dates sort as numbers and not by
        // their label. startOfDay also copes with time zones where a clock change skips midnight.
        row.date = day.day.startOfDay().toMSecsSinceEpoch();
        row.dateLabel = ReportText::rowDate(day.day);
        row.orders = day.orders;
        row.total = day.total;
        row.cash = day.cash;
        row.card = day.card;
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList DailySalesReportTable::headers() const {
    return {QStringLiteral("Date"), QStringLiteral("Orders"), QStringLiteral("Total Sales"), QStringLiteral("Cash"),
            QStringLiteral("Card")};
}

QStringList DailySalesReportTable::exportRow(qint32 index) const {
    const DailySalesRow& r = row(index);
    return {r.dateLabel, ReportText::count(r.orders), ReportText::money(r.total), ReportText::money(r.cash),
            ReportText::money(r.card)};
}

ShownFigures DailySalesReportTable::shownFigures(const std::vector<qint32>& shown) const {
    ShownFigures figures;
    figures.daysCovered = static_cast<qint64>(shown.size());
    Money sum;
    Money best;
    bool any = false;
    for (const qint32 index : shown) {
        const DailySalesRow& r = row(index);
        sum += r.total;
        // Only a strictly higher total replaces the best day: 120, 300 and 300 name the second
        // shown row. With no positive total, bestDay keeps its default.
        if (r.total.isPositive() && (!any || r.total > best)) {
            best = r.total;
            any = true;
            figures.bestDay = r.dateLabel;
        }
    }
    // Without shown rows there is nothing to divide by, and the average keeps its default. The
    // divisor is the number of shown rows, not of calendar days: two rows of 300 and 100 give 200,
    // even with a day between them that has no row.
    if (!shown.empty()) {
        figures.averagePerDay = Money::fromDouble(sum.toDouble() / static_cast<double>(shown.size()));
    }
    return figures;
}

const QList<ReportRowKey<DailySalesRow>>& DailySalesReportTable::keys() const {
    static const QList<ReportRowKey<DailySalesRow>> all{
        valueKey("date", &DailySalesRow::date),   textKey("dateLabel", &DailySalesRow::dateLabel),
        valueKey("orders", &DailySalesRow::orders), valueKey("total", &DailySalesRow::total),
        valueKey("cash", &DailySalesRow::cash),   valueKey("card", &DailySalesRow::card)};
    return all;
}

const QList<QString DailySalesRow::*>& DailySalesReportTable::searched() const {
    static const QList<QString DailySalesRow::*> fields{&DailySalesRow::dateLabel};
    return fields;
}
