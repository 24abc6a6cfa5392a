#pragma once

#include "core/values/date_range.h"
#include "core/values/money.h"
#include "providers/reports/report_bundle.h"
#include "providers/reports/report_descriptor.h"
#include "providers/reports/report_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The report engine: one state holder shared by the report screens (and the report builder),
// holding the report state they share (one date range, one search text, one sort key with its
// direction, the inventory's category, all kept for the life of the program) and every report's rows
// and figures for that state.
//
// A load (loadAll) notes the file's state; the products, purchases, suppliers and customers are read
// on the database reader's thread only when a report that needs them is asked for, and kept for that
// state. The orders are never read whole: each report reads its period's orders (or their item
// lines, kept in the order_lines table) in short slices on that thread, adds them up into its rows,
// and keeps them for the state they were made for: the file's data version (an unchanged file reuses
// them), the period and the category. The search and the sort work on those rows on another thread;
// a result made for a state that has changed since is dropped. The interface thread only swaps the
// results in and notifies.
//
// Each report is a descriptor (ReportRegistry): what it reads, how its table is built, its export and
// its cards' figures; the engine knows no report by name. The reports computed are those a screen
// watches (watch/unwatch) and those asked for with prepare. view, rows and figure answer the latest
// rows and figures made; isReady tells whether they are those of the current state. Amounts are Money.
class ReportsProvider : public QObject {
    Q_OBJECT
public:
    explicit ReportsProvider(QObject* parent = nullptr);
    ~ReportsProvider() override;

    // --- State.
    bool isInitialized() const;
    bool isLoading() const;
    // "Could not load: <names>. Please try again." after a load that could not read some lists.
    const std::optional<QString>& error() const;
    // The applied range: the 31 days up to the day the engine was made, until one is set.
    const std::optional<DateRange>& dateRange() const;
    const QString& searchQuery() const;
    const QString& sortKey() const;
    bool sortAscending() const;
    const QString& inventoryCategory() const;
    // "All", then every distinct non-empty category in product order.
    QStringList categories() const;

    // Readies the stores once (and the order lines of an older file); a failure is logged and the
    // next load tries again.
    QCoro::Task<void> init();
    // Reads the lists again (unless the file is unchanged since the last load) and recomputes every
    // watched report; never raises (failures end in error()). When loads overlap, the newest decides
    // and loading ends with it.
    QCoro::Task<void> loadAll();
    // Stores the range (whole days) and recomputes the watched reports for it; does not reload.
    void setDateRange(const DateRange& range);
    // Stores the range and loads: the watched reports are computed once, for the file as it is now
    // (setDateRange followed by loadAll would start them for the range and again after the load).
    QCoro::Task<void> loadFor(const DateRange& range);
    // Stores the search text as typed.
    void setSearch(const QString& text);
    // The same key again flips the direction; another key sorts by it ascending.
    void setSort(const QString& key);
    void setInventoryCategory(const QString& category);
    // "#,##0.00" in English.
    static QString money(Money amount);

    // The reports a screen shows are kept up to date with the state; each watch needs its unwatch.
    void watch(ReportType type);
    void unwatch(ReportType type);
    // Computes a report for the current state (loading first when nothing was loaded yet); completes
    // when its rows and figures are in.
    QCoro::Task<void> prepare(ReportType type);
    // Whether the report's rows and figures are those of the current state.
    bool isReady(ReportType type) const;
    // Whether they are of the current data and period, though the shown rows may still be following a
    // new search, sort or category: the figures of the report's cards may be shown.
    bool isPeriodReady(ReportType type) const;
    // Completes once the report's rows and figures are those of the current state, computing them
    // when needed; answers whether they are (false when they could not be made).
    QCoro::Task<bool> whenReady(ReportType type);

    // --- Every report: its export headers, its shown rows as texts, and both for the exporter.
    QStringList headersOf(ReportType type) const;
    QList<QStringList> exportRowsOf(ReportType type) const;
    ReportExport exportOf(ReportType type) const;
    // An export to the printer, or to a PDF or CSV file in the Downloads folder (the saved file's
    // path, or nothing when it failed), and the text that says where it was saved.
    static QCoro::Task<void> printReport(ReportExport report, QString title, QString subtitle);
    static QCoro::Task<std::optional<QString>> exportPdf(QString baseName, ReportExport report, QString title,
                                                         QString subtitle);
    static QCoro::Task<std::optional<QString>> exportCsv(QString baseName, ReportExport report);
    static QString savedMessage(const QString& path);
    // The report as the builder shows and exports it, from what the getters answer now (prepare the
    // kind first): its title, headers, shown rows and the summary line of its figures.
    ReportBundle reportBundle(ReportType type) const;
    // Frees a bundle no longer shown off the interface thread, and gives the memory back: its rows may
    // be all that is left of a report of another period.
    static void letGo(ReportBundle bundle);

    // --- Every report as it stands: the table made for its period, the shown rows and their figures.
    // Each report's file names its rows and its figures (SalesReport::rows, SalesReport::unitsSold…).
    ReportView view(ReportType type) const;
    // The report's shown rows, in their order.
    template <typename Table> auto rows(ReportRowsKey<Table> key) const {
        return view(key.type).template rowsOf<Table>();
    }
    // A figure of the report's cards, of the latest rows made (before the report is first computed,
    // what its descriptor gives for no rows: 0, a zero amount, "-").
    template <typename Value> Value figure(ReportFigureKey<Value> key) const {
        return descriptorOf(key.type).figure(key, view(key.type));
    }

signals:
    void changed();

private:
    struct Private;
    struct Slot;

    static const ReportDescriptor& descriptorOf(ReportType type);
    QCoro::Task<void> refreshWatched();
    // The watched reports made again for a newer state of the file that a list read found: one pass
    // at a time, and one more after it when the state moved on again meanwhile.
    void followNewState();
    QCoro::Task<void> followWatched();
    QCoro::Task<void> refreshViews();
    QCoro::Task<void> refresh(ReportType type);
    QCoro::Task<bool> ensureLists(unsigned lists);
    QCoro::Task<bool> ensureTable(ReportType type);
    QCoro::Task<void> refreshView(ReportType type);
    void startRefresh(ReportType type);
    void applyRange(const DateRange& range);
    // What the report of this type is made from now: the file's state and, if it follows the range,
    // the range.
    ReportTableKey currentKey(ReportType type) const;
    // Lets go of the reports and the period's lines made for another state of the file or another
    // period than now's: freed off the interface thread and the memory given back.
    void letGoOfEarlierState();
    void composeError();
    QString effectiveCategory() const;

    std::unique_ptr<Private> d;
};
