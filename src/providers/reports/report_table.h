#pragma once

#include "core/money.h"
#include "providers/reports/report_search.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What narrows a report's rows: the search text, and the inventory's category ("All" for every one).
struct ReportFilter {
    ReportSearch search;
    QString category = QStringLiteral("All");
};

// The figures of the cards that follow the rows shown (the others follow the period alone).
struct ShownFigures {
    qint64 unitsSold = 0;                      // sales: the shown rows' units
    QString topSpender = QStringLiteral("-");  // customers: the first shown row that spent most
    qint64 daysCovered = 0;                    // daily sales: the shown days
    QString bestDay = QStringLiteral("-");     // daily sales: the shown day that sold most
    Money averagePerDay;                       // daily sales: the shown days' total per day
};

// One report computed for a period: its rows in the report's own order, what the sort and the search
// need of them, and its export. Immutable once built, so the sort and the search run on other threads
// while the screens read it.
class ReportTable {
public:
    using Less = std::function<bool(qint32, qint32)>;
    using Keep = std::function<bool(qint32)>;

    virtual ~ReportTable() = default;

    virtual qsizetype size() const = 0;
    // The English export headers.
    virtual QStringList headers() const = 0;
    // The row's export texts, in the headers' order; amounts in the reports' money format.
    virtual QStringList exportRow(qint32 row) const = 0;
    // Row before row for the key, ascending; empty when the rows have no such key (all equal).
    virtual Less ascending(const QString& key) const = 0;
    // Whether a row passes the filter.
    virtual Keep keeps(const ReportFilter& filter) const = 0;
    // The card figures of the rows shown, in their order.
    virtual ShownFigures shownFigures(const std::vector<qint32>& shown) const;

    // The rows kept by the filter, sorted by the key (stably: rows that compare equal keep the
    // report's own order). Runs on any thread.
    std::vector<qint32> shownRows(const ReportFilter& filter, const QString& sortKey, bool ascendingOrder) const;
};

// A sort key of rows held as values: the row's field and how two of its values compare.
template <typename Row> struct ReportRowKey {
    QString key;
    std::function<bool(const Row&, const Row&)> less;
};

template <typename Row> ReportRowKey<Row> textKey(const char* key, QString Row::*field) {
    return {QString::fromLatin1(key),
            [field](const Row& a, const Row& b) { return compareReportTexts(a.*field, b.*field) < 0; }};
}

template <typename Row, typename Value> ReportRowKey<Row> valueKey(const char* key, Value Row::*field) {
    return {QString::fromLatin1(key), [field](const Row& a, const Row& b) { return a.*field < b.*field; }};
}

// A report whose rows are held as values: the common parts, given the rows' keys and searched texts.
template <typename Row> class RowsReportTable : public ReportTable {
public:
    std::vector<Row> rows;

    qsizetype size() const override { return static_cast<qsizetype>(rows.size()); }
    const Row& row(qint32 index) const { return rows[static_cast<size_t>(index)]; }

    Less ascending(const QString& key) const override {
        for (const ReportRowKey<Row>& candidate : keys()) {
            if (candidate.key == key) {
                return [this, less = candidate.less](qint32 a, qint32 b) { return less(row(a), row(b)); };
            }
        }
        return {};
    }

    Keep keeps(const ReportFilter& filter) const override {
        if (filter.search.matchesEverything()) {
            return [](qint32) { return true; };
        }
        return [this, search = filter.search](qint32 index) {
            for (QString Row::*field : searched()) {
                if (search.in(row(index).*field)) {
                    return true;
                }
            }
            return false;
        };
    }

protected:
    virtual const QList<ReportRowKey<Row>>& keys() const = 0;
    virtual const QList<QString Row::*>& searched() const = 0;
};
