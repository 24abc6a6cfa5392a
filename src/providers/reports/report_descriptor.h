#pragma once

#include "core/values/date_range.h"
#include "core/values/money.h"
#include "providers/reports/report_base.h"
#include "providers/reports/report_rows.h"
#include "providers/reports/report_table.h"
#include "services/local_report_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class ReportLineSumsCache;

// What a report's rows were made from: the file as the load saw it and, for the reports of a period,
// the period.
struct ReportTableKey {
    LocalReportService::DataVersion version;
    // No days (an invalid range) for the reports of the whole file. Not an optional: g++ 12 warns,
    // wrongly, of an uninitialised date when comparing an optional range under optimisation.
    DateRange period;
    bool operator==(const ReportTableKey& other) const = default;
};

// Everything a report is built from: the lists read for the file's state, the report's period (none
// for the reports of the whole file), the flag that stops its reads once the period changes, and the
// item lines shared by the reports that add them up.
struct ReportSources {
    std::shared_ptr<const ReportBase> base;
    std::optional<DateRange> period;
    LocalReportService::StopFlag stop;
    std::shared_ptr<ReportLineSumsCache> lineSums;

    ReportTableKey key() const { return {base->version, period.value_or(DateRange{})}; }
};

// A report as it stands now: the table made for its period, the rows shown (indexes into the table, in
// the order the search and the sort leave them) and the figures of those rows. Either may be missing
// before the report was first computed.
struct ReportView {
    std::shared_ptr<const ReportTable> table;
    std::shared_ptr<const std::vector<qint32>> shown;
    ShownFigures figures;

    qsizetype shownCount() const { return shown ? static_cast<qsizetype>(shown->size()) : 0; }
    template <typename Table> const Table* tableAs() const { return dynamic_cast<const Table*>(table.get()); }

    // The shown rows as the report's own row type; none while the table is not of that type.
    template <typename Table> auto rowsOf() const {
        using Row = std::decay_t<decltype(std::declval<const Table&>().row(0))>;
        std::shared_ptr<const Table> typed = std::dynamic_pointer_cast<const Table>(table);
        if (!typed || !shown) {
            return ReportRows<Row>();
        }
        return ReportRows<Row>(
            shown, [typed](qsizetype index) { return Row(typed->row(static_cast<qint32>(index))); });
    }
};

// One figure of a report's cards: a count, an amount, a text or a ratio.
using ReportFigure = std::variant<qint64, Money, QString, double>;

// Names one figure of one report and the type of its value. Each report's file defines its keys
// beside its descriptor, which computes them.
template <typename Value> struct ReportFigureKey {
    ReportType type;
    const char* name;
};

// Names the rows of one report and the table they are read from.
template <typename Table> struct ReportRowsKey { ReportType type; };

// How a descriptor computes one of its figures from the report as it stands.
struct ReportFigureOf {
    const char* name;
    std::function<ReportFigure(const ReportView&)> of;

    // A figure of the table (of the report's period): the value type's empty value before it is made.
    template <typename Value, typename Table>
    static ReportFigureOf ofTable(ReportFigureKey<Value> key, Value (*of)(const Table&)) {
        return {key.name, [of](const ReportView& view) {
                    const Table* table = view.tableAs<Table>();
                    return ReportFigure(std::in_place_type<Value>, table ? of(*table) : Value{});
                }};
    }
    // A figure that follows the shown rows.
    template <typename Value>
    static ReportFigureOf ofShown(ReportFigureKey<Value> key, Value ShownFigures::*field) {
        return {key.name, [field](const ReportView& view) {
                    return ReportFigure(std::in_place_type<Value>, view.figures.*field);
                }};
    }
};

// All the engine knows of one report: what it is (its type and English title), what it is made from
// (the lists it reads, whether it follows the range, whether it reads the orders), how it is built
// and how its shown rows are exported, the figures of its cards and the summary line the report
// builder shows. Every report has one, in a file of its own, listed once in ReportRegistry.
struct ReportDescriptor {
    ReportType type;
    // "Sales Report", "Profit & Loss"… (English, never translated).
    QString title;
    // The ReportBase lists it is made from.
    unsigned lists = 0;
    // Whether it is made for the engine's range (else from the whole file).
    bool followsRange = true;
    // Whether it reads the orders: a failure to build it is one to read the orders.
    bool readsOrders = false;
    // The export headers (they do not depend on the rows).
    QStringList headers;
    // Builds the report's table: reads on the database reader's thread, puts together on a worker.
    QCoro::Task<std::shared_ptr<const ReportTable>> (*build)(ReportSources sources) = nullptr;
    // Starts the reads it can make before its lists are read (beside them), if any.
    void (*readAhead)(const ReportSources& sources) = nullptr;
    // The figures its cards show.
    QList<ReportFigureOf> figures;
    // The one-line summary of the report builder, from the report as it stands.
    std::function<QString(const ReportDescriptor& report, const ReportView& view)> summary;

    // The figure of that name; none (a count of 0) when the report has no such figure.
    ReportFigure figure(const char* name, const ReportView& view) const;
    template <typename Value> Value figure(ReportFigureKey<Value> key, const ReportView& view) const {
        const ReportFigure value = figure(key.name, view);
        const Value* held = std::get_if<Value>(&value);
        return held ? *held : Value{};
    }

    // "<count><words><amount>" of two of the report's figures: "3 invoices • Paid 1,234.00".
    static std::function<QString(const ReportDescriptor&, const ReportView&)>
    countSummary(ReportFigureKey<qint64> count, const char* words, ReportFigureKey<Money> amount);
    // The same of the shown rows' count: "12 products • Sales 1,234.00".
    static std::function<QString(const ReportDescriptor&, const ReportView&)>
    shownSummary(const char* words, ReportFigureKey<Money> amount);
    static QString countLine(qint64 count, const char* words, Money amount);
};
