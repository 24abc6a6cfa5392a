/*
 * Joins the period's spending, keyed by customer name, with the registered customers and gives the
 * result as rows. build fills the table once and hands it out as const, so the count and the
 * revenue stay fixed. shownFigures is worked out anew from the row indexes it is given.
 */
#include "providers/reports/customers_report_table.h"

#include "core/values/report_text.h"

#include <QDateTime>
#include <QHash>

std::shared_ptr<const CustomersReportTable>
CustomersReportTable::build(const QList<LocalReportService::CustomerSpend>& spends, const ReportBase& base) {
    auto table = std::make_shared<CustomersReportTable>();
    QHash<QString, qsizetype> spendOfKey;
    for (qsizetype i = 0; i < spends.size(); ++i) {
        spendOfKey.insert(spends.at(i).key, i);
        // Added before any spend is matched to a customer, so orders under a name that is not
        // registered still count as revenue, although no row shows them.
        table->totalRevenue += spends.at(i).spent;
    }
    table->totalCount = base.customerList.size();
    for (const LocalReportService::ContactFacts& customer : base.customerList) {
        CustomerRow row;
        row.name = customer.firstName + QLatin1Char(' ') + customer.lastName;
        row.phone = customer.phone;
        row.city = customer.city;
        // The name has to be brought to the form of the spend keys or nothing matches: " Ann" and
        // "Lee " give "ann lee". Two customers with the same name both show the same orders and
        // amount. Without a spend the result is -1 and the row keeps its default figures.
        const qsizetype spend = spendOfKey.value(row.name.trimmed().toLower(), -1);
        if (spend >= 0) {
            row.orders = spends.at(spend).orders;
            row.spent = spends.at(spend).spent;
            row.last = spends.at(spend).last;
        }
        row.lastLabel = row.last == 0 ? QStringLiteral("-")
                                      : ReportText::rowDate(QDateTime::fromMSecsSinceEpoch(row.last));
        table->rows.push_back(std::move(row));
    }
    return table;
}

QStringList CustomersReportTable::headers() const {
    return {QStringLiteral("Name"),         QStringLiteral("Phone"),       QStringLiteral("City"),
            QStringLiteral("Total Orders"), QStringLiteral("Total Spent"), QStringLiteral("Last Order")};
}

QStringList CustomersReportTable::exportRow(qint32 index) const {
    const CustomerRow& r = row(index);
    return {r.name, r.phone, r.city, ReportText::count(r.orders), ReportText::money(r.spent), r.lastLabel};
}

ShownFigures CustomersReportTable::shownFigures(const std::vector<qint32>& shown) const {
    // The first shown row with the highest amount above 0.
    ShownFigures figures;
    Money best;
    bool any = false;
    for (const qint32 index : shown) {
        const CustomerRow& r = row(index);
        // A tie leaves the earlier row in place: of 50, 80 and 80 the second row is named. If no
        // amount is positive, topSpender keeps its default.
        if (r.spent.isPositive() && (!any || r.spent > best)) {
            best = r.spent;
            any = true;
            figures.topSpender = r.name;
        }
    }
    return figures;
}

const QList<ReportRowKey<CustomerRow>>& CustomersReportTable::keys() const {
    static const QList<ReportRowKey<CustomerRow>> all{
        textKey("name", &CustomerRow::name),     textKey("phone", &CustomerRow::phone),
        textKey("city", &CustomerRow::city),     valueKey("orders", &CustomerRow::orders),
        valueKey("spent", &CustomerRow::spent),  valueKey("last", &CustomerRow::last),
        textKey("lastLabel", &CustomerRow::lastLabel)};
    return all;
}

const QList<QString CustomerRow::*>& CustomersReportTable::searched() const {
    static const QList<QString CustomerRow::*> fields{&CustomerRow::name, &CustomerRow::phone, &CustomerRow::city};
    return fields;
}
