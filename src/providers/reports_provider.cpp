#include "providers/reports_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/report_text.h"
#include "providers/reports/report_base.h"
#include "providers/reports/report_line_sums_cache.h"
#include "providers/reports/report_registry.h"
#include "providers/reports/report_worker.h"
#include "services/database/database_reader.h"
#include "services/database/order_lines_table.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "services/order_service.h"
#include "services/report_exporter_service.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <utility>
#include <vector>

namespace {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// What the shown rows were made from.
struct ReportViewKey {
    const ReportTable* table = nullptr;
    QString search;
    QString sortKey;
    bool ascending = true;
    QString category;
    bool operator==(const ReportViewKey& other) const = default;
};

struct ReportViewResult {
    std::vector<qint32> shown;
    ShownFigures figures;
};

size_t slotIndex(ReportType type) {
    return static_cast<size_t>(ReportRegistry::indexOf(type));
}

} // namespace

struct ReportsProvider::Slot {
    int watchers = 0;
    std::shared_ptr<const ReportTable> table;
    std::optional<ReportTableKey> tableKey;
    std::shared_ptr<const std::vector<qint32>> shown;
    ShownFigures figures;
    std::optional<ReportViewKey> viewKey;
    quint64 viewRequest = 0;
    // The shown rows being made, and when they are done: a second request for the same ones waits for
    // them rather than starting again (and dropping the first).
    std::optional<ReportViewKey> viewBuildingKey;
    QFuture<void> viewBuilding;
    // The table being made, and when it is done: a second request for the same one waits for it.
    std::optional<ReportTableKey> buildingKey;
    QFuture<void> building;
};

struct ReportsProvider::Private {
    bool initialized = false;
    bool loading = false;
    std::optional<QString> error;
    std::optional<DateRange> range;
    QString search = QStringLiteral("");
    QString sortKey = QStringLiteral("");
    bool ascending = true;
    QString category = QStringLiteral("All");
    std::shared_ptr<const ReportBase> base;
    quint64 loadNumber = 0;
    bool ordersFailed = false;
    // One per report of the registry, in its order.
    std::vector<Slot> reportSlots = std::vector<Slot>(static_cast<size_t>(ReportRegistry::all().size()));
    // Set when the range changes: reads of the range before stop at their next slice.
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    // The last period's lines and order figures, which the reports that add them up share.
    std::shared_ptr<ReportLineSumsCache> lineSums = std::make_shared<ReportLineSumsCache>();
    // A pass that makes the watched reports again for a newer state is running, and another was asked
    // for meanwhile.
    bool following = false;
    bool followAgain = false;

    Slot& slot(ReportType type) { return reportSlots[slotIndex(type)]; }
    const Slot& slot(ReportType type) const { return reportSlots[slotIndex(type)]; }
};

ReportsProvider::ReportsProvider(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    // The 31 days up to today, fixed when the engine is made.
    const QDate today = QDate::currentDate();
    d->range = DateRange::ofDays(today.addDays(-30), today);
}

ReportsProvider::~ReportsProvider() {
    d->stop->store(true);
}

bool ReportsProvider::isInitialized() const {
    return d->initialized;
}

bool ReportsProvider::isLoading() const {
    return d->loading;
}

const std::optional<QString>& ReportsProvider::error() const {
    return d->error;
}

const std::optional<DateRange>& ReportsProvider::dateRange() const {
    return d->range;
}

const QString& ReportsProvider::searchQuery() const {
    return d->search;
}

const QString& ReportsProvider::sortKey() const {
    return d->sortKey;
}

bool ReportsProvider::sortAscending() const {
    return d->ascending;
}

const QString& ReportsProvider::inventoryCategory() const {
    return d->category;
}

QStringList ReportsProvider::categories() const {
    return d->base ? d->base->categories : QStringList{QStringLiteral("All")};
}

QString ReportsProvider::effectiveCategory() const {
    // A category no product carries any more shows as "All", and the rows follow what is shown.
    return categories().contains(d->category) ? d->category : QStringLiteral("All");
}

QString ReportsProvider::money(Money amount) {
    return ReportText::money(amount);
}

QCoro::Task<void> ReportsProvider::init() {
    if (d->initialized) {
        co_return;
    }
    QPointer<ReportsProvider> self(this);
    QString failure;
    try {
        OrderService::instance().init();
        LocalProductService::instance().init();
        LocalPurchaseService::instance().init();
        LocalSupplierService::instance().init();
        LocalCustomerService::instance().init();
        // A file of an earlier build gets the order lines the reports read.
        co_await OrderLinesTable::ensure();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    if (failure.isNull()) {
        d->initialized = true;
    } else {
        qWarning().noquote() << "ReportsProvider init failed: " + failure;
    }
}

QCoro::Task<void> ReportsProvider::loadAll() {
    QPointer<ReportsProvider> self(this);
    const quint64 load = ++d->loadNumber;
    d->loading = true;
    d->error.reset();
    emit changed();
    co_await init();
    if (!self) {
        co_return;
    }
    std::shared_ptr<const ReportBase> previous = d->base;
    // Only the file's state is read here: each list is read when a report that needs it is asked for.
    std::function<std::shared_ptr<const ReportBase>(SQLite::Database&)> read =
        [previous](SQLite::Database& db) -> std::shared_ptr<const ReportBase> {
        const LocalReportService::DataVersion version = LocalReportService::dataVersion(db);
        if (previous && previous->version == version) {
            // Nothing was written since: the lists and every report made from them still hold; the
            // lists that could not be read are read again.
            return previous->failed.isEmpty() ? previous : previous->withoutFailed();
        }
        auto base = std::make_shared<ReportBase>();
        base->version = version;
        return base;
    };
    std::shared_ptr<const ReportBase> base;
    QString failure;
    try {
        base = co_await DatabaseReader::read(std::move(read));
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    if (!self || load != d->loadNumber) {
        // A newer load started meanwhile: it decides.
        co_return;
    }
    if (!base) {
        qWarning().noquote() << "ReportsProvider load failed: " + failure;
        auto empty = std::make_shared<ReportBase>();
        empty->read = ReportBase::allLists;
        empty->failed = ReportBase::namesOf(ReportBase::allLists);
        base = empty;
    }
    d->base = base;
    d->ordersFailed = false;
    letGoOfEarlierState();
    co_await refreshWatched();
    if (!self || load != d->loadNumber) {
        co_return;
    }
    d->loading = false;
    composeError();
    emit changed();
}

void ReportsProvider::composeError() {
    QStringList failed;
    for (const QString& name : {QStringLiteral("products"), QStringLiteral("orders"), QStringLiteral("purchases"),
                                QStringLiteral("suppliers"), QStringLiteral("customers")}) {
        const bool orders = name == QLatin1String("orders");
        if ((orders && d->ordersFailed) || (!orders && d->base && d->base->failed.contains(name))) {
            failed.append(name);
        }
    }
    if (failed.isEmpty()) {
        d->error.reset();
    } else {
        d->error = QStringLiteral("Could not load: ") + failed.join(QStringLiteral(", ")) +
                   QStringLiteral(". Please try again.");
    }
}

void ReportsProvider::applyRange(const DateRange& range) {
    d->range = range;
    // Whatever is still being read for the range before is no longer needed.
    d->stop->store(true);
    d->stop = std::make_shared<std::atomic<bool>>(false);
    letGoOfEarlierState();
}

ReportTableKey ReportsProvider::currentKey(ReportType type) const {
    const bool followsRange = ReportRegistry::of(type).followsRange;
    return {d->base->version, followsRange ? d->range.value_or(DateRange{}) : DateRange{}};
}

void ReportsProvider::letGoOfEarlierState() {
    if (!d->base) {
        return;
    }
    // Shown nowhere (a screen shows a report only once it is of the state now) and never asked for
    // again: a report made again for that state reads it afresh.
    std::vector<std::shared_ptr<const void>> earlier;
    for (const ReportType type : ReportTypes::all()) {
        Slot& slot = d->slot(type);
        if (!slot.table || slot.tableKey == currentKey(type)) {
            continue;
        }
        earlier.push_back(std::exchange(slot.table, nullptr));
        if (slot.shown) {
            earlier.push_back(std::exchange(slot.shown, nullptr));
        }
        slot.tableKey.reset();
        slot.viewKey.reset();
        slot.figures = ShownFigures();
    }
    if (std::shared_ptr<const void> lines =
            d->lineSums->takeUnlessOf({d->base->version, d->range.value_or(DateRange{})})) {
        earlier.push_back(std::move(lines));
    }
    if (earlier.empty()) {
        return;
    }
    // The screens let go of the rows they showed first, so that the last of them is freed on the
    // reader's thread, and the memory is given back before the reports of the state now are read.
    emit changed();
    DatabaseReader::disposeOf(std::move(earlier), true);
}

void ReportsProvider::setDateRange(const DateRange& range) {
    applyRange(range);
    emit changed();
    DetachedTask::start(refreshWatched(), QStringLiteral("Reports"));
}

QCoro::Task<void> ReportsProvider::loadFor(const DateRange& range) {
    applyRange(range);
    co_await loadAll();
}

void ReportsProvider::setSearch(const QString& text) {
    d->search = text;
    emit changed();
    DetachedTask::start(refreshViews(), QStringLiteral("Reports"));
}

void ReportsProvider::setSort(const QString& key) {
    if (key == d->sortKey) {
        d->ascending = !d->ascending;
    } else {
        d->sortKey = key;
        d->ascending = true;
    }
    emit changed();
    DetachedTask::start(refreshViews(), QStringLiteral("Reports"));
}

void ReportsProvider::setInventoryCategory(const QString& category) {
    d->category = category;
    emit changed();
    DetachedTask::start(refreshViews(), QStringLiteral("Reports"));
}

void ReportsProvider::watch(ReportType type) {
    if (++d->slot(type).watchers == 1 && d->base) {
        startRefresh(type);
    }
}

void ReportsProvider::unwatch(ReportType type) {
    Slot& slot = d->slot(type);
    slot.watchers = std::max(0, slot.watchers - 1);
}

void ReportsProvider::startRefresh(ReportType type) {
    DetachedTask::start(refresh(type), QStringLiteral("Reports"));
}

QCoro::Task<void> ReportsProvider::prepare(ReportType type) {
    QPointer<ReportsProvider> self(this);
    if (!d->base) {
        co_await loadAll();
        if (!self) {
            co_return;
        }
    }
    co_await refresh(type);
}

bool ReportsProvider::isReady(ReportType type) const {
    const Slot& slot = d->slot(type);
    const ReportViewKey view{slot.table.get(), d->search, d->sortKey, d->ascending, effectiveCategory()};
    return isPeriodReady(type) && *slot.viewKey == view;
}

bool ReportsProvider::isPeriodReady(ReportType type) const {
    const Slot& slot = d->slot(type);
    if (!d->base || !slot.table || !slot.tableKey || !slot.viewKey) {
        return false;
    }
    const bool followsRange = ReportRegistry::of(type).followsRange;
    const ReportTableKey current{d->base->version,
                                 followsRange ? d->range.value_or(DateRange{}) : DateRange{}};
    // The shown rows and their figures were made from this table.
    return *slot.tableKey == current && slot.viewKey->table == slot.table.get();
}

QCoro::Task<bool> ReportsProvider::whenReady(ReportType type) {
    QPointer<ReportsProvider> self(this);
    // A state changed while it is computed is computed again; a report that cannot be made is given
    // up after a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (isReady(type)) {
            co_return true;
        }
        co_await prepare(type);
        if (!self) {
            co_return false;
        }
    }
    co_return isReady(type);
}

QCoro::Task<void> ReportsProvider::refreshWatched() {
    QPointer<ReportsProvider> self(this);
    for (const ReportType type : ReportTypes::all()) {
        if (!self) {
            co_return;
        }
        if (d->slot(type).watchers > 0) {
            co_await refresh(type);
        }
    }
}

void ReportsProvider::followNewState() {
    if (d->following) {
        d->followAgain = true;
        return;
    }
    d->following = true;
    // After the read that found the new state has taken its lists.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(followWatched(), QStringLiteral("Reports")); });
}

QCoro::Task<void> ReportsProvider::followWatched() {
    QPointer<ReportsProvider> self(this);
    do {
        d->followAgain = false;
        QString failure;
        try {
            co_await refreshWatched();
        } catch (const std::exception& error) {
            failure = AppError::messageOf(error);
        }
        if (!self) {
            co_return;
        }
        if (!failure.isNull()) {
            // The next newer state starts a pass of its own.
            qWarning().noquote() << "ReportsProvider could not follow the file's new state: " + failure;
            break;
        }
    } while (d->followAgain);
    d->following = false;
}

QCoro::Task<void> ReportsProvider::refreshViews() {
    QPointer<ReportsProvider> self(this);
    for (const ReportType type : ReportTypes::all()) {
        if (!self) {
            co_return;
        }
        if (d->slot(type).watchers > 0) {
            co_await refreshView(type);
        }
    }
}

QCoro::Task<void> ReportsProvider::refresh(ReportType type) {
    QPointer<ReportsProvider> self(this);
    const bool current = co_await ensureTable(type);
    Q_UNUSED(current);
    if (!self) {
        co_return;
    }
    co_await refreshView(type);
}

QCoro::Task<bool> ReportsProvider::ensureLists(unsigned lists) {
    QPointer<ReportsProvider> self(this);
    // A load of another state of the file that lands meanwhile asks for the lists of that state: a few
    // tries, then the report waits for the next load.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::shared_ptr<const ReportBase> before = d->base;
        if ((before->read & lists) == lists) {
            co_return true;
        }
        std::function<std::shared_ptr<const ReportBase>(SQLite::Database&)> read =
            [before, lists](SQLite::Database& db) {
                return before->withLists(db, lists);
            };
        std::shared_ptr<const ReportBase> fresh;
        try {
            fresh = co_await DatabaseReader::read(std::move(read));
        } catch (const std::exception& error) {
            qWarning().noquote() << "ReportsProvider load failed: " + AppError::messageOf(error);
            auto failed = std::make_shared<ReportBase>(*before);
            failed->failed.append(ReportBase::namesOf(lists & ~before->read));
            failed->read |= lists;
            fresh = failed;
        }
        if (!self) {
            co_return false;
        }
        const std::shared_ptr<const ReportBase> now = d->base;
        const QString categoryBefore = effectiveCategory();
        if (now->version == fresh->version) {
            // Another report may have read other lists of this state meanwhile: both are kept.
            d->base = now == before ? fresh : now->merged(*fresh);
        } else if (now == before) {
            // The file changed since the last load: the lists read now are of its state now.
            d->base = fresh;
            letGoOfEarlierState();
        }
        // The watched reports made for the state before follow it: a sale or the sync's marks
        // landing while they load, or a products list that brings the chosen category back, would
        // otherwise leave them out of date until the next load.
        if (d->base->version != now->version || effectiveCategory() != categoryBefore) {
            followNewState();
        }
        if (!fresh->failed.isEmpty() && !d->loading) {
            composeError();
            emit changed();
        }
    }
    co_return (d->base->read & lists) == lists;
}

QCoro::Task<bool> ReportsProvider::ensureTable(ReportType type) {
    QPointer<ReportsProvider> self(this);
    if (!d->base) {
        co_return false;
    }
    const ReportDescriptor& report = ReportRegistry::of(type);
    ReportSources sources;
    sources.period = report.followsRange ? d->range : std::nullopt;
    sources.stop = d->stop;
    sources.lineSums = d->lineSums;
    if (report.readAhead && (d->base->read & report.lists) != report.lists) {
        // The lists are read first: what the report can read without them is read meanwhile.
        sources.base = d->base;
        report.readAhead(sources);
    }
    const bool listsRead = co_await ensureLists(report.lists);
    if (!self || !listsRead) {
        co_return false;
    }
    // The range and its stop flag are those of now: the range may have changed meanwhile.
    sources.base = d->base;
    sources.period = report.followsRange ? d->range : std::nullopt;
    sources.stop = d->stop;
    const ReportTableKey key = sources.key();
    Slot& slot = d->slot(type);
    if (slot.table && slot.tableKey == key) {
        co_return true;
    }
    if (slot.buildingKey == key) {
        const QFuture<void> building = slot.building;
        co_await building;
        if (!self) {
            co_return false;
        }
        co_return d->slot(type).tableKey == key;
    }
    QPromise<void> done;
    done.start();
    slot.building = done.future();
    slot.buildingKey = key;

    std::shared_ptr<const ReportTable> table;
    QString failure;
    try {
        table = co_await report.build(std::move(sources));
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    done.finish();
    if (!self) {
        co_return false;
    }
    Slot& now = d->slot(type);
    if (now.buildingKey == key) {
        now.buildingKey.reset();
    }
    if (!table) {
        if (failure != LocalReportService::stopped) {
            qWarning().noquote() << "ReportsProvider load orders failed: " + failure;
            if (report.readsOrders) {
                d->ordersFailed = true;
                if (!d->loading) {
                    composeError();
                    emit changed();
                }
            }
        }
        co_return false;
    }
    const DateRange currentPeriod = report.followsRange ? d->range.value_or(DateRange{}) : DateRange{};
    const ReportTableKey current{d->base ? d->base->version : key.version, currentPeriod};
    if (key.period != currentPeriod) {
        // Made for a period given up meanwhile: never shown, so not kept while the next is made.
        DatabaseReader::disposeOf(std::move(table), true);
        co_return false;
    }
    // A table for the state now is never replaced by one made for an earlier state.
    if (!(now.table && now.tableKey == current)) {
        if (now.table) {
            DatabaseReader::disposeOf(std::move(now.table));
        }
        now.table = table;
        now.tableKey = key;
    }
    co_return now.tableKey == current;
}

QCoro::Task<void> ReportsProvider::refreshView(ReportType type) {
    QPointer<ReportsProvider> self(this);
    Slot& slot = d->slot(type);
    if (!slot.table) {
        co_return;
    }
    const QString category = effectiveCategory();
    const ReportViewKey key{slot.table.get(), d->search, d->sortKey, d->ascending, category};
    if (slot.viewKey == key) {
        co_return;
    }
    if (slot.viewBuildingKey == key) {
        const QFuture<void> building = slot.viewBuilding;
        co_await building;
        co_return;
    }
    const quint64 request = ++slot.viewRequest;
    QPromise<void> done;
    done.start();
    slot.viewBuilding = done.future();
    slot.viewBuildingKey = key;
    const std::shared_ptr<const ReportTable> table = slot.table;
    ReportFilter filter;
    filter.search = ReportSearch(d->search);
    filter.category = category;
    const QString sortKey = d->sortKey;
    const bool ascending = d->ascending;
    std::function<ReportViewResult()> work = [table, filter, sortKey, ascending] {
        ReportViewResult result;
        result.shown = table->shownRows(filter, sortKey, ascending);
        result.figures = table->shownFigures(result.shown);
        return result;
    };
    std::optional<ReportViewResult> result;
    try {
        result = co_await onReportWorker(std::move(work));
    } catch (const std::exception& error) {
        qWarning().noquote() << "ReportsProvider could not order the rows: " + AppError::messageOf(error);
    }
    if (!self) {
        co_return;
    }
    Slot& now = d->slot(type);
    if (now.viewBuildingKey == key) {
        now.viewBuildingKey.reset();
    }
    // Dropped when a newer search, sort or table came meanwhile.
    const bool current = result && request == now.viewRequest && now.table == table;
    if (current) {
        std::shared_ptr<const std::vector<qint32>> replaced =
            std::exchange(now.shown, std::make_shared<const std::vector<qint32>>(std::move(result->shown)));
        if (replaced) {
            // Freed off the interface thread.
            QThreadPool::globalInstance()->start([held = std::move(replaced)]() mutable { held.reset(); });
        }
        now.figures = result->figures;
        now.viewKey = key;
    }
    // Whoever waits for these rows looks again.
    done.finish();
    if (current) {
        emit changed();
    }
}

// --- Getters.

ReportView ReportsProvider::view(ReportType type) const {
    const Slot& slot = d->slot(type);
    return {slot.table, slot.shown, slot.figures};
}

const ReportDescriptor& ReportsProvider::descriptorOf(ReportType type) {
    return ReportRegistry::of(type);
}

QStringList ReportsProvider::headersOf(ReportType type) const {
    // The headers do not depend on the rows: the descriptor knows them.
    return ReportRegistry::of(type).headers;
}

QCoro::Task<void> ReportsProvider::printReport(ReportExport report, QString title, QString subtitle) {
    return ReportExporterService::printReport(std::move(report), std::move(title), std::move(subtitle));
}

QCoro::Task<std::optional<QString>> ReportsProvider::exportPdf(QString baseName, ReportExport report, QString title,
                                                               QString subtitle) {
    return ReportExporterService::exportPdf(std::move(baseName), std::move(report), std::move(title),
                                            std::move(subtitle));
}

QCoro::Task<std::optional<QString>> ReportsProvider::exportCsv(QString baseName, ReportExport report) {
    return ReportExporterService::exportCsv(std::move(baseName), std::move(report));
}

QString ReportsProvider::savedMessage(const QString& path) {
    return ReportExporterService::savedMessage(path);
}

ReportExport ReportsProvider::exportOf(ReportType type) const {
    ReportExport exported;
    exported.headers = headersOf(type);
    const Slot& slot = d->slot(type);
    if (!slot.table || !slot.shown) {
        return exported;
    }
    const std::shared_ptr<const ReportTable> table = slot.table;
    const std::shared_ptr<const std::vector<qint32>> shown = slot.shown;
    exported.rowCount = static_cast<qsizetype>(shown->size());
    exported.rowAt = [table, shown](qsizetype index) { return table->exportRow((*shown)[static_cast<size_t>(index)]); };
    return exported;
}

ReportBundle ReportsProvider::reportBundle(ReportType type) const {
    const ReportDescriptor& report = ReportRegistry::of(type);
    ReportBundle bundle;
    bundle.title = report.title;
    bundle.report = exportOf(type);
    bundle.range = d->range;
    bundle.summary = report.summary(report, view(type));
    return bundle;
}

void ReportsProvider::letGo(ReportBundle bundle) {
    DatabaseReader::disposeOf(std::move(bundle), true);
}

QList<QStringList> ReportsProvider::exportRowsOf(ReportType type) const {
    return exportOf(type).rows();
}
