#include "providers/reports_provider.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/report_text.h"
#include "providers/reports/customers_report_table.h"
#include "providers/reports/daily_sales_report_table.h"
#include "providers/reports/inventory_report_table.h"
#include "providers/reports/invoice_report_table.h"
#include "providers/reports/profit_loss_report_table.h"
#include "providers/reports/purchase_report_table.h"
#include "providers/reports/report_base.h"
#include "providers/reports/sales_report_table.h"
#include "providers/reports/supplier_report_table.h"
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
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// What a report's rows were made from: the file as the load saw it and, for the reports of a period,
// the period.
struct ReportTableKey {
    LocalReportService::DataVersion version;
    // No days (an invalid range) for the reports of the whole file. Not an optional: g++ 12 warns,
    // wrongly, of an uninitialised date when comparing an optional range under optimisation.
    DateRange period;
    bool operator==(const ReportTableKey& other) const = default;
};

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

// The item lines and the order figures of a period: the sales and the profit and loss report share
// them.
struct ReportLineSums {
    std::vector<LocalReportService::LineTotal> lines;
    LocalReportService::OrderFigures orders;
};

bool readsOrders(ReportType type) {
    return type == ReportType::sales || type == ReportType::profitLoss || type == ReportType::customers ||
           type == ReportType::dailySales || type == ReportType::invoice;
}

bool followsRange(ReportType type) {
    return type != ReportType::inventory && type != ReportType::supplier;
}

size_t slotIndex(ReportType type) {
    return static_cast<size_t>(type);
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
    std::array<Slot, 8> reportSlots;
    // Set when the range changes: reads of the range before stop at their next slice.
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    // The last period's lines and order figures, and the one being read.
    std::optional<ReportTableKey> lineSumsKey;
    std::shared_ptr<const ReportLineSums> lineSums;

    Slot& slot(ReportType type) { return reportSlots[slotIndex(type)]; }
    const Slot& slot(ReportType type) const { return reportSlots[slotIndex(type)]; }
};

namespace {

QCoro::Task<std::shared_ptr<const ReportLineSums>> readLineSums(std::optional<DateRange> period,
                                                                std::shared_ptr<const ReportBase> base, StopFlag stop) {
    std::function<std::shared_ptr<const ReportLineSums>(SQLite::Database&)> read =
        [period, base, stop](SQLite::Database& db) {
            auto sums = std::make_shared<ReportLineSums>();
            sums->lines = LocalReportService::lineTotals(db, period, base->productDictionary->places(), stop);
            sums->orders = LocalReportService::orderFigures(db, period, stop);
            return std::shared_ptr<const ReportLineSums>(std::move(sums));
        };
    co_return co_await DatabaseReader::read(std::move(read));
}

// Runs the work on the shared pool of worker threads and answers what it made, moved out to the
// interface thread (a year's shown rows are millions of indexes: copying them would hold it). The
// future carries no value: awaiting a future of a value copies that value.
template <typename T> QCoro::Task<T> onWorker(std::function<T()> work) {
    auto made = std::make_shared<std::optional<T>>();
    QFuture<void> running = QtConcurrent::run([work = std::move(work), made] { made->emplace(work()); });
    co_await running;
    if (!*made) {
        throw std::runtime_error("The report's work ended without a result");
    }
    co_return std::move(**made);
}

// A table of a report made from what its period's reads give, read on the database reader's thread
// and put together on a worker.
QCoro::Task<std::shared_ptr<const ReportTable>> readOrdersTable(ReportType type, std::shared_ptr<const ReportBase> base,
                                                               std::optional<DateRange> period, StopFlag stop) {
    if (type == ReportType::customers) {
        std::function<QList<LocalReportService::CustomerSpend>(SQLite::Database&)> read =
            [period, stop](SQLite::Database& db) { return LocalReportService::customerSpends(db, period, stop); };
        const QList<LocalReportService::CustomerSpend> spends = co_await DatabaseReader::read(std::move(read));
        std::function<std::shared_ptr<const ReportTable>()> build = [spends, base] {
            return std::shared_ptr<const ReportTable>(CustomersReportTable::build(spends, *base));
        };
        co_return co_await onWorker(std::move(build));
    }
    if (type == ReportType::dailySales) {
        std::function<QList<LocalReportService::DayTotal>(SQLite::Database&)> read =
            [period, stop](SQLite::Database& db) { return LocalReportService::dayTotals(db, period, stop); };
        const QList<LocalReportService::DayTotal> days = co_await DatabaseReader::read(std::move(read));
        co_return DailySalesReportTable::build(days);
    }
    std::function<std::shared_ptr<const ReportTable>(SQLite::Database&)> read = [period, stop](SQLite::Database& db) {
        // Put together where it was read: the entries are moved into the table, never copied.
        return std::shared_ptr<const ReportTable>(InvoiceReportTable::build(LocalReportService::invoices(db, period, stop)));
    };
    co_return co_await DatabaseReader::read(std::move(read));
}

} // namespace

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

void ReportsProvider::setDateRange(const DateRange& range) {
    d->range = range;
    // Whatever is still being read for the range before is no longer needed.
    d->stop->store(true);
    d->stop = std::make_shared<std::atomic<bool>>(false);
    emit changed();
    DetachedTask::start(refreshWatched(), QStringLiteral("Reports"));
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
    const ReportTableKey current{d->base->version, followsRange(type) ? d->range.value_or(DateRange{}) : DateRange{}};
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
        if (now->version == fresh->version) {
            // Another report may have read other lists of this state meanwhile: both are kept.
            d->base = now == before ? fresh : now->merged(*fresh);
        } else if (now == before) {
            // The file changed since the last load: the lists read now are of its state now.
            d->base = fresh;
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
    const bool listsRead = co_await ensureLists(ReportBase::listsOf(type));
    if (!self || !listsRead) {
        co_return false;
    }
    const std::shared_ptr<const ReportBase> base = d->base;
    const std::optional<DateRange> period = followsRange(type) ? d->range : std::nullopt;
    const ReportTableKey key{base->version, period.value_or(DateRange{})};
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
    const StopFlag stop = d->stop;

    std::shared_ptr<const ReportTable> table;
    QString failure;
    try {
        if (type == ReportType::sales || type == ReportType::profitLoss) {
            std::shared_ptr<const ReportLineSums> sums;
            if (d->lineSums && d->lineSumsKey == key) {
                sums = d->lineSums;
            } else {
                sums = co_await readLineSums(period, base, stop);
                if (!self) {
                    co_return false;
                }
                d->lineSums = sums;
                d->lineSumsKey = key;
            }
            if (type == ReportType::sales) {
                std::function<std::shared_ptr<const ReportTable>()> build = [sums, base] {
                    return std::shared_ptr<const ReportTable>(SalesReportTable::build(sums->lines, sums->orders, *base));
                };
                table = co_await onWorker(std::move(build));
            } else {
                std::function<std::shared_ptr<const ReportTable>()> build = [sums, base, period] {
                    return std::shared_ptr<const ReportTable>(ProfitLossReportTable::build(
                        sums->lines, sums->orders, PurchaseReportTable::totalOf(*base, period), *base));
                };
                table = co_await onWorker(std::move(build));
            }
        } else if (readsOrders(type)) {
            table = co_await readOrdersTable(type, base, period, stop);
        } else {
            std::function<std::shared_ptr<const ReportTable>()> build = [type, base, period] {
                if (type == ReportType::inventory) {
                    return std::shared_ptr<const ReportTable>(InventoryReportTable::build(*base));
                }
                if (type == ReportType::purchase) {
                    return std::shared_ptr<const ReportTable>(PurchaseReportTable::build(*base, period));
                }
                return std::shared_ptr<const ReportTable>(SupplierReportTable::build(*base));
            };
            table = co_await onWorker(std::move(build));
        }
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
            if (readsOrders(type)) {
                d->ordersFailed = true;
                if (!d->loading) {
                    composeError();
                    emit changed();
                }
            }
        }
        co_return false;
    }
    const DateRange currentPeriod = followsRange(type) ? d->range.value_or(DateRange{}) : DateRange{};
    const ReportTableKey current{d->base ? d->base->version : key.version, currentPeriod};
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
    const quint64 request = ++slot.viewRequest;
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
    ReportViewResult result = co_await onWorker(std::move(work));
    if (!self) {
        co_return;
    }
    Slot& now = d->slot(type);
    if (request != now.viewRequest || now.table != table) {
        // A newer search, sort or table came meanwhile.
        co_return;
    }
    std::shared_ptr<const std::vector<qint32>> replaced = std::exchange(
        now.shown, std::make_shared<const std::vector<qint32>>(std::move(result.shown)));
    if (replaced) {
        // Freed off the interface thread.
        QThreadPool::globalInstance()->start([held = std::move(replaced)]() mutable { held.reset(); });
    }
    now.figures = result.figures;
    now.viewKey = key;
    emit changed();
}

// --- Getters.

namespace {

template <typename Table> const Table* tableIn(const std::shared_ptr<const ReportTable>& table) {
    return static_cast<const Table*>(table.get());
}

} // namespace

template <typename Row, typename Table>
ReportRows<Row> rowsOfSlot(const std::shared_ptr<const ReportTable>& table,
                           const std::shared_ptr<const std::vector<qint32>>& shown) {
    if (!table || !shown) {
        return {};
    }
    std::shared_ptr<const Table> typed = std::static_pointer_cast<const Table>(table);
    return ReportRows<Row>(shown, [typed](qsizetype index) { return Row(typed->row(static_cast<qint32>(index))); });
}

QStringList ReportsProvider::headersOf(ReportType type) const {
    // The headers do not depend on the rows: a table made of nothing knows them.
    static const std::array<QStringList, 8> headers = [] {
        const ReportBase none;
        std::array<QStringList, 8> all;
        all[slotIndex(ReportType::sales)] = SalesReportTable::build({}, {}, none)->headers();
        all[slotIndex(ReportType::inventory)] = InventoryReportTable::build(none)->headers();
        all[slotIndex(ReportType::purchase)] = PurchaseReportTable::build(none, std::nullopt)->headers();
        all[slotIndex(ReportType::invoice)] = InvoiceReportTable::build({})->headers();
        all[slotIndex(ReportType::supplier)] = SupplierReportTable::build(none)->headers();
        all[slotIndex(ReportType::profitLoss)] = ProfitLossReportTable::build({}, {}, Money(), none)->headers();
        all[slotIndex(ReportType::customers)] = CustomersReportTable::build({}, none)->headers();
        all[slotIndex(ReportType::dailySales)] = DailySalesReportTable::build({})->headers();
        return all;
    }();
    return headers[slotIndex(type)];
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
    const auto line = [](qint64 count, const char* words, Money amount) {
        return QString::number(count) + QString::fromUtf8(words) + money(amount);
    };
    ReportBundle bundle;
    bundle.title = ReportTypes::title(type);
    bundle.report = exportOf(type);
    bundle.range = d->range;
    switch (type) {
    case ReportType::sales:
        bundle.summary = line(salesRows().size(), " products \u2022 Sales ", salesTotalAmount());
        break;
    case ReportType::inventory:
        bundle.summary = line(inventoryRows().size(), " products \u2022 Stock value ", inventoryTotalStockValue());
        break;
    case ReportType::purchase:
        bundle.summary = line(purchaseTotalCount(), " purchases \u2022 Total ", purchaseTotalAmount());
        break;
    case ReportType::invoice:
        bundle.summary = line(invoiceTotalCount(), " invoices \u2022 Paid ", invoiceTotalPaid());
        break;
    case ReportType::supplier:
        bundle.summary = line(supplierTotalCount(), " suppliers \u2022 Purchased ", supplierTotalPurchased());
        break;
    case ReportType::profitLoss: {
        // The revenue of the profit and loss report's own period (the sales report may hold another).
        const Money revenue = plGrossProfit() + plCogs();
        bundle.summary = QStringLiteral("Revenue ") + money(revenue) + QStringLiteral(" \u2022 Gross profit ") +
                         money(plGrossProfit());
        break;
    }
    case ReportType::customers:
        bundle.summary = line(customersTotalCount(), " customers \u2022 Revenue ", customersTotalRevenue());
        break;
    case ReportType::dailySales:
        bundle.summary = line(dailySalesRows().size(), " days \u2022 Avg/day ", dailySalesAveragePerDay());
        break;
    }
    return bundle;
}

QList<QStringList> ReportsProvider::exportRowsOf(ReportType type) const {
    return exportOf(type).rows();
}

Money ReportsProvider::salesTotalAmount() const {
    const auto* sales = tableIn<SalesReportTable>(d->slot(ReportType::sales).table);
    return sales ? sales->orders.total : Money();
}

Money ReportsProvider::purchaseTotalAmount() const {
    const auto* purchases = tableIn<PurchaseReportTable>(d->slot(ReportType::purchase).table);
    return purchases ? purchases->totalAmount : Money();
}

ReportRows<SalesRow> ReportsProvider::salesRows() const {
    const Slot& slot = d->slot(ReportType::sales);
    return rowsOfSlot<SalesRow, SalesReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::salesUnitsSold() const {
    return d->slot(ReportType::sales).figures.unitsSold;
}

qint64 ReportsProvider::salesTotalOrders() const {
    const auto* table = tableIn<SalesReportTable>(d->slot(ReportType::sales).table);
    return table ? table->orders.count : 0;
}

qint64 ReportsProvider::salesTotalCustomers() const {
    const auto* table = tableIn<SalesReportTable>(d->slot(ReportType::sales).table);
    return table ? table->orders.customers : 0;
}

ReportRows<CustomerRow> ReportsProvider::customersRows() const {
    const Slot& slot = d->slot(ReportType::customers);
    return rowsOfSlot<CustomerRow, CustomersReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::customersTotalCount() const {
    const auto* table = tableIn<CustomersReportTable>(d->slot(ReportType::customers).table);
    return table ? table->totalCount : 0;
}

Money ReportsProvider::customersTotalRevenue() const {
    const auto* table = tableIn<CustomersReportTable>(d->slot(ReportType::customers).table);
    return table ? table->totalRevenue : Money();
}

QString ReportsProvider::customersTopSpender() const {
    return d->slot(ReportType::customers).figures.topSpender;
}

ReportRows<DailySalesRow> ReportsProvider::dailySalesRows() const {
    const Slot& slot = d->slot(ReportType::dailySales);
    return rowsOfSlot<DailySalesRow, DailySalesReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::dailySalesDaysCovered() const {
    return d->slot(ReportType::dailySales).figures.daysCovered;
}

QString ReportsProvider::dailySalesBestDay() const {
    return d->slot(ReportType::dailySales).figures.bestDay;
}

Money ReportsProvider::dailySalesAveragePerDay() const {
    return d->slot(ReportType::dailySales).figures.averagePerDay;
}

ReportRows<InventoryRow> ReportsProvider::inventoryRows() const {
    const Slot& slot = d->slot(ReportType::inventory);
    return rowsOfSlot<InventoryRow, InventoryReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::inventoryTotalProducts() const {
    const auto* table = tableIn<InventoryReportTable>(d->slot(ReportType::inventory).table);
    return table ? table->totalProducts : 0;
}

qint64 ReportsProvider::inventoryLowStockCount() const {
    const auto* table = tableIn<InventoryReportTable>(d->slot(ReportType::inventory).table);
    return table ? table->lowStockCount : 0;
}

Money ReportsProvider::inventoryTotalStockValue() const {
    const auto* table = tableIn<InventoryReportTable>(d->slot(ReportType::inventory).table);
    return table ? table->totalStockValue : Money();
}

ReportRows<InvoiceRow> ReportsProvider::invoiceRows() const {
    const Slot& slot = d->slot(ReportType::invoice);
    return rowsOfSlot<InvoiceRow, InvoiceReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::invoiceTotalCount() const {
    const auto* table = tableIn<InvoiceReportTable>(d->slot(ReportType::invoice).table);
    return table ? table->totalCount : 0;
}

Money ReportsProvider::invoiceTotalPaid() const {
    const auto* table = tableIn<InvoiceReportTable>(d->slot(ReportType::invoice).table);
    return table ? table->totalPaid : Money();
}

Money ReportsProvider::invoiceOutstanding() const {
    const auto* table = tableIn<InvoiceReportTable>(d->slot(ReportType::invoice).table);
    return table ? table->outstanding : Money();
}

ReportRows<ProfitLossRow> ReportsProvider::profitLossRows() const {
    const Slot& slot = d->slot(ReportType::profitLoss);
    return rowsOfSlot<ProfitLossRow, ProfitLossReportTable>(slot.table, slot.shown);
}

Money ReportsProvider::plSalesTotal() const {
    const auto* table = tableIn<ProfitLossReportTable>(d->slot(ReportType::profitLoss).table);
    return table ? table->salesTotal : Money();
}

Money ReportsProvider::plPurchaseTotal() const {
    const auto* table = tableIn<ProfitLossReportTable>(d->slot(ReportType::profitLoss).table);
    return table ? table->purchaseTotal : Money();
}

Money ReportsProvider::plCogs() const {
    const auto* table = tableIn<ProfitLossReportTable>(d->slot(ReportType::profitLoss).table);
    return table ? table->cogs : Money();
}

Money ReportsProvider::plGrossProfit() const {
    const auto* table = tableIn<ProfitLossReportTable>(d->slot(ReportType::profitLoss).table);
    return table ? table->grossProfit() : Money();
}

double ReportsProvider::plGrossMargin() const {
    const auto* table = tableIn<ProfitLossReportTable>(d->slot(ReportType::profitLoss).table);
    return table ? table->grossMargin() : 0.0;
}

ReportRows<PurchaseRow> ReportsProvider::purchaseRows() const {
    const Slot& slot = d->slot(ReportType::purchase);
    return rowsOfSlot<PurchaseRow, PurchaseReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::purchaseTotalCount() const {
    const auto* table = tableIn<PurchaseReportTable>(d->slot(ReportType::purchase).table);
    return table ? table->totalCount : 0;
}

Money ReportsProvider::purchaseTotalDue() const {
    const auto* table = tableIn<PurchaseReportTable>(d->slot(ReportType::purchase).table);
    return table ? table->totalDue : Money();
}

ReportRows<SupplierRow> ReportsProvider::supplierRows() const {
    const Slot& slot = d->slot(ReportType::supplier);
    return rowsOfSlot<SupplierRow, SupplierReportTable>(slot.table, slot.shown);
}

qint64 ReportsProvider::supplierTotalCount() const {
    const auto* table = tableIn<SupplierReportTable>(d->slot(ReportType::supplier).table);
    return table ? table->totalCount : 0;
}

Money ReportsProvider::supplierTotalPurchased() const {
    const auto* table = tableIn<SupplierReportTable>(d->slot(ReportType::supplier).table);
    return table ? table->totalPurchased : Money();
}
