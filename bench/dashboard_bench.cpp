// The two dashboards' loads beside their floors: the same figures read straight through the SQLite C
// API (statements prepared once), amounts added up as whole minor units.
//
// DashboardFirstOpen: the home dashboard's first open after a start, as the PIN leads to it: every
// connection to the file new (the interface thread's, opened before, as the start does; the two
// readers', opened by the load), so no statement, page or figure of an earlier read is kept by the
// program (the system's file cache stays as it is: the file was read by the start). Timed from the
// screen's start of the load to the moment its figures are in (every figure the page shows: the
// sums, the counts, the three lists and the newest orders); the low-stock screen's lists, which the
// dashboard reloads at the same time on the first reader, are loaded beside it as the screen does,
// and lowStockMs tells when they were in; processorMs is the processor time every thread of the
// process spent until the figures were in (a loaded machine moves it less than the time). Its floor
// opens two connections of its own and reads the figures on one while a second thread reads the best
// sellers on the other.
// DashboardFirstOpenUncached: the same, the file's pages dropped from the system's cache before each
// start, as after the computer started (what the disk gives then, not the program, sets its time).
// DashboardOpen: the home dashboard as it opens after the PIN again (a new holder, its first load, on
// connections already open).
// DashboardLoad: the home dashboard after a write (so nothing of the last load is reused).
// DashboardReload: the home dashboard again on an unchanged file, as after a sync run that changed
// nothing (only the last hour is read again).
// SalesDashboardLoad: the sales dashboard (the local table holds orders, so no server request).
// Each store case also reports maxUiBlockMs: the longest time its load kept the interface thread
// from turning its event loop.
#include "bench_support.h"
#include "providers/dashboard_provider.h"
#include "providers/low_stock_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "services/database/sql_rows.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cmath>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A write that changes the file's version and nothing the dashboards read.
void touchFile() {
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("CREATE TABLE IF NOT EXISTS bench_touch (x INTEGER)"));
    SqlRows::execute(DatabaseService::db(), QStringLiteral("INSERT INTO bench_touch (x) VALUES (1)"));
}

struct PlainWindow {
    std::string from;
    std::string to; // empty: no end
};

struct PlainWindows {
    PlainWindow month;
    PlainWindow today;
    PlainWindow lastHour;
};

PlainWindows plainWindows() {
    const DashboardProvider::Windows windows = DashboardProvider::Windows::at(QDateTime::currentDateTime());
    const auto text = [](const QDateTime& moment) {
        return IsoDateTime::format(moment).toStdString();
    };
    return {{text(windows.monthStart), text(windows.nextMonthStart)},
            {text(windows.todayStart), text(windows.tomorrowStart)},
            {text(windows.hourAgo.addMSecs(1)), std::string()}};
}

struct PlainSum {
    int64_t count = 0;
    int64_t cents = 0;
};

PlainSum plainSum(bench::RawStatement& bounded, bench::RawStatement& open, const PlainWindow& window) {
    bench::RawStatement& read = window.to.empty() ? open : bounded;
    read.reset();
    read.bind(1, window.from);
    if (!window.to.empty()) {
        read.bind(2, window.to);
    }
    PlainSum sum;
    while (read.step()) {
        ++sum.count;
        sum.cents += std::llround(read.real(0) * 100.0);
    }
    return sum;
}

int64_t plainCount(bench::RawStatement& count) {
    count.reset();
    count.step();
    return count.integer(0);
}

struct PlainProduct {
    std::string name, category;
    double price = 0;
    int64_t quantity = 0;
};

std::vector<PlainProduct> plainProducts(bench::RawStatement& read) {
    read.reset();
    std::vector<PlainProduct> rows;
    while (read.step()) {
        rows.push_back({read.text(0), read.text(3), read.real(1), read.integer(2)});
    }
    return rows;
}

using PlainUnits = std::vector<std::pair<int64_t, int64_t>>;

void plainAddUp(PlainUnits& units) {
    std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (kept > 0 && units[kept - 1].first == units[i].first) {
            units[kept - 1].second += units[i].second;
        } else {
            units[kept++] = units[i];
        }
    }
    units.resize(kept);
}

// This month's three best sellers: units per server id and per local id added up in sorted arrays, the
// latest product holding each server id met in the order of the index of the products' server ids,
// then the three with the most units read.
std::vector<PlainProduct> plainBestSellers(bench::RawStatement& lines, bench::RawStatement& serverIds,
                                           bench::RawStatement& product, const PlainWindow& month) {
    lines.reset();
    lines.bind(1, month.from);
    lines.bind(2, month.to);
    PlainUnits byServerId;
    PlainUnits byProduct;
    while (lines.step()) {
        if (!lines.isNull(0)) {
            byServerId.emplace_back(lines.integer(0), lines.integer(2));
        } else if (!lines.isNull(1)) {
            byProduct.emplace_back(lines.integer(1), lines.integer(2));
        }
    }
    plainAddUp(byServerId);
    std::vector<int64_t> holders(byServerId.size(), 0);
    serverIds.reset();
    size_t next = 0;
    while (next < byServerId.size() && serverIds.step()) {
        const int64_t serverId = serverIds.integer(0);
        while (next < byServerId.size() && byServerId[next].first < serverId) {
            ++next;
        }
        if (next < byServerId.size() && byServerId[next].first == serverId) {
            holders[next] = serverIds.integer(1);
        }
    }
    for (size_t i = 0; i < byServerId.size(); ++i) {
        if (holders[i] > 0) {
            byProduct.emplace_back(holders[i], byServerId[i].second);
        }
    }
    plainAddUp(byProduct);
    std::erase_if(byProduct, [](const auto& sold) { return sold.second <= 0; });
    const auto moreSold = [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    std::vector<PlainProduct> rows;
    size_t ordered = 0;
    for (size_t at = 0; at < byProduct.size() && rows.size() < 3; ++at) {
        if (at == ordered) {
            ordered = std::min(byProduct.size(), ordered + 6);
            std::partial_sort(byProduct.begin() + static_cast<std::ptrdiff_t>(at),
                              byProduct.begin() + static_cast<std::ptrdiff_t>(ordered), byProduct.end(), moreSold);
        }
        product.reset();
        product.bind(1, byProduct[at].first);
        if (product.step()) {
            rows.push_back({product.text(0), product.text(3), product.real(1), byProduct[at].second});
        }
    }
    return rows;
}

struct PlainOrderRow {
    int64_t id = 0, isSynced = 0;
    std::string orderNumber, customerName, items, paymentMethod, status, createdOn;
    double subtotal = 0, discount = 0, tax = 0, totalAmount = 0, cashReceived = 0, changeAmount = 0;
};

std::vector<PlainOrderRow> plainNewestOrders(bench::RawStatement& read) {
    read.reset();
    std::vector<PlainOrderRow> rows;
    while (read.step()) {
        PlainOrderRow row;
        row.id = read.integer(0);
        row.orderNumber = read.text(1);
        row.customerName = read.text(2);
        row.items = read.text(3);
        row.subtotal = read.real(4);
        row.discount = read.real(5);
        row.tax = read.real(6);
        row.totalAmount = read.real(7);
        row.cashReceived = read.real(8);
        row.changeAmount = read.real(9);
        row.paymentMethod = read.text(10);
        row.status = read.text(11);
        row.createdOn = read.text(12);
        row.isSynced = read.integer(13);
        rows.push_back(std::move(row));
    }
    return rows;
}

const char* const rawWindowSql = "SELECT totalAmount FROM orders WHERE createdOn >= ? AND createdOn < ?";
const char* const rawOpenWindowSql = "SELECT totalAmount FROM orders WHERE createdOn >= ?";
const char* const rawNewestOrdersSql =
    "SELECT id, orderNumber, customerName, items, subtotal, discount, tax, totalAmount, cashReceived, "
    "changeAmount, "
    "paymentMethod, status, createdOn, isSynced FROM orders ORDER BY createdOn DESC, id DESC LIMIT 5";

void homeLoad(benchmark::State& state, bool afterWrite) {
    DashboardProvider dashboard;
    dashboard.init();
    QCoro::waitFor(dashboard.loadDashboardData());
    double longest = 0;
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            touchFile();
            state.ResumeTiming();
        }
        longest = std::max(
            longest, bench::longestInterfaceBlockMs([&dashboard] { return dashboard.loadDashboardData(); }));
        benchmark::DoNotOptimize(dashboard.monthlySales());
    }
    state.counters["maxUiBlockMs"] = longest;
}

// The home dashboard as it opens after the PIN: a new holder, its stores opened and its first load,
// on a file written since the last load (the reader's connection sees a new version).
void dashboardOpenStore(benchmark::State& state) {
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touchFile();
        state.ResumeTiming();
        DashboardProvider dashboard;
        longest = std::max(longest, bench::longestInterfaceBlockMs([&dashboard]() -> QCoro::Task<void> {
                               dashboard.init();
                               return dashboard.loadDashboardData();
                           }));
        benchmark::DoNotOptimize(dashboard.monthlySales());
    }
    state.counters["maxUiBlockMs"] = longest;
}

void dashboardLoadStore(benchmark::State& state) {
    homeLoad(state, true);
}

void dashboardReloadStore(benchmark::State& state) {
    homeLoad(state, false);
}

// A read-only connection of the floor's own to the shop's file, as each reader of the program opens.
class PlainConnection {
public:
    PlainConnection() {
        const std::string path = bench::shop().path.toStdString();
        if (sqlite3_open_v2(path.c_str(), &_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "Cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(_handle));
            std::abort();
        }
        sqlite3_busy_timeout(_handle, DatabaseService::busyTimeoutMs);
    }
    ~PlainConnection() { sqlite3_close_v2(_handle); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    sqlite3* handle() const { return _handle; }
    // Runs the work in one read transaction, as each read of the program's readers does.
    template <typename Work> void read(Work work) {
        sqlite3_exec(_handle, "BEGIN", nullptr, nullptr, nullptr);
        work();
        sqlite3_exec(_handle, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* _handle = nullptr;
};

// The home dashboard's figures but the best sellers, on one connection.
struct PlainFigures {
    bench::RawStatement window, openWindow, orders, products, customers, lowCount, low, newestCustomers,
        newestOrders;

    explicit PlainFigures(sqlite3* handle)
        : window(handle, rawWindowSql)
        , openWindow(handle, rawOpenWindowSql)
        , orders(handle, "SELECT COUNT(*) FROM orders")
        , products(handle, "SELECT COUNT(*) FROM products")
        , customers(handle, "SELECT COUNT(*) FROM customers")
        , lowCount(handle, "SELECT COUNT(*) FROM products WHERE quantity <= quantityAlert AND quantity > 0")
        , low(handle, "SELECT name, salePrice, quantity, category FROM products "
                      "WHERE quantity <= quantityAlert AND quantity > 0 ORDER BY id LIMIT 3")
        , newestCustomers(handle, "SELECT firstName, lastName, email FROM customers ORDER BY createdOn DESC LIMIT 3")
        , newestOrders(handle, rawNewestOrdersSql) {}

    // Answers the number of this month's orders.
    int64_t read(const PlainWindows& windows) {
        const PlainSum month = plainSum(window, openWindow, windows.month);
        const PlainSum today = plainSum(window, openWindow, windows.today);
        const PlainSum hour = plainSum(window, openWindow, windows.lastHour);
        const int64_t counts =
            plainCount(orders) + plainCount(products) + plainCount(customers) + plainCount(lowCount);
        const std::vector<PlainProduct> lowRows = plainProducts(low);
        newestCustomers.reset();
        std::vector<std::string> names;
        while (newestCustomers.step()) {
            names.push_back(newestCustomers.text(0) + " " + newestCustomers.text(1) + newestCustomers.text(2));
        }
        const std::vector<PlainOrderRow> recent = plainNewestOrders(newestOrders);
        benchmark::DoNotOptimize(month.cents + today.cents + hour.cents + counts);
        benchmark::DoNotOptimize(lowRows.data());
        benchmark::DoNotOptimize(names.data());
        benchmark::DoNotOptimize(recent.data());
        return month.count;
    }
};

// This month's best sellers, on one connection.
struct PlainBest {
    bench::RawStatement lines, serverIds, product;

    explicit PlainBest(sqlite3* handle)
        : lines(handle, "SELECT productId, localProductId, quantity FROM order_lines "
                        "WHERE createdOn >= ? AND createdOn < ? AND productName <> ''")
        , serverIds(handle, "SELECT serverId, id FROM products WHERE serverId IS NOT NULL ORDER BY serverId, id")
        , product(handle, "SELECT name, salePrice, quantity, category FROM products WHERE id = ?") {}

    std::vector<PlainProduct> read(const PlainWindow& month) {
        return plainBestSellers(lines, serverIds, product, month);
    }
};

// The home dashboard's figures through the C API on two connections opened before: the best sellers
// on a second thread meanwhile, as the program reads them on its second reader.
void dashboardRaw(benchmark::State& state) {
    PlainConnection first;
    PlainConnection second;
    PlainFigures figures(first.handle());
    PlainBest best(second.handle());
    int64_t monthOrders = 0;
    for (auto _ : state) {
        const PlainWindows windows = plainWindows();
        std::vector<PlainProduct> top;
        std::thread beside([&] { second.read([&] { top = best.read(windows.month); }); });
        first.read([&] { monthOrders = figures.read(windows); });
        beside.join();
        benchmark::DoNotOptimize(top.data());
    }
    state.counters["monthOrders"] = static_cast<double>(monthOrders);
}

// Drops the shop's file (and its log) from the system's file cache, as after the computer started:
// its pages are read from the disk again.
void dropFileFromCache() {
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        const std::string path = (bench::shop().path + suffix).toStdString();
        const int file = ::open(path.c_str(), O_RDONLY);
        if (file < 0) {
            continue;
        }
        ::fdatasync(file);
        ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
        ::close(file);
    }
}

// As the program starts: every connection closed, the interface thread's opened again (the readers
// open on their first read); uncached, the file dropped from the system's cache meanwhile.
void startAfresh(bool uncached) {
    DatabaseService::instance().closeDatabase();
    if (uncached) {
        dropFileFromCache();
    }
    DatabaseService::instance().database();
}

// The processor time of the whole process (every thread), in milliseconds.
double processProcessorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QCoro::Task<void> markTime(QCoro::Task<bool> load, const QElapsedTimer* clock, double* ms) {
    co_await std::move(load);
    *ms = static_cast<double>(clock->nsecsElapsed()) / 1e6;
}

// The first open after a start (see the top of the file); uncached: the file's pages dropped from the
// system's cache first.
void dashboardFirstOpenStore(benchmark::State& state, bool uncached) {
    double longest = 0;
    double lowStockLongest = 0;
    double processorTotal = 0;
    for (auto _ : state) {
        startAfresh(uncached);
        DashboardProvider dashboard;
        LowStockProvider lowStock;
        QElapsedTimer clock;
        double shownMs = 0;
        double lowStockMs = 0;
        double processorMs = 0;
        QObject::connect(&dashboard, &DashboardProvider::changed, &dashboard,
                         [&dashboard, &clock, &shownMs, &processorMs] {
                             if (!dashboard.isLoading()) {
                                 shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                                 processorMs += processProcessorMs();
                             }
                         });
        std::optional<QCoro::Task<void>> lowLoad;
        // As the screen starts them: the dashboard's load, then the low-stock lists'.
        const bench::InterfaceBlocks blocks = bench::interfaceBlocks([&]() -> QCoro::Task<void> {
            clock.start();
            processorMs -= processProcessorMs();
            dashboard.init();
            QCoro::Task<void> figures = dashboard.loadDashboardData();
            lowStock.init();
            lowLoad.emplace(markTime(lowStock.loadProducts(), &clock, &lowStockMs));
            return figures;
        });
        QCoro::waitFor(std::move(*lowLoad));
        state.SetIterationTime(shownMs / 1e3);
        longest = std::max(longest, blocks.longestMs);
        lowStockLongest = std::max(lowStockLongest, lowStockMs);
        processorTotal += processorMs;
        benchmark::DoNotOptimize(dashboard.topProducts().size());
    }
    state.counters["maxUiBlockMs"] = longest;
    state.counters["lowStockMs"] = lowStockLongest;
    state.counters["processorMs"] = benchmark::Counter(processorTotal, benchmark::Counter::kAvgIterations);
}

// Its floor: two connections opened afresh, the statements prepared on them, the figures read on one
// while a second thread opens the other and reads the best sellers.
void dashboardFirstOpenRaw(benchmark::State& state, bool uncached) {
    int64_t monthOrders = 0;
    double processorTotal = 0;
    for (auto _ : state) {
        startAfresh(uncached);
        const auto began = std::chrono::steady_clock::now();
        processorTotal -= processProcessorMs();
        const PlainWindows windows = plainWindows();
        std::vector<PlainProduct> top;
        std::thread beside([&] {
            PlainConnection second;
            PlainBest best(second.handle());
            second.read([&] { top = best.read(windows.month); });
        });
        {
            PlainConnection first;
            PlainFigures figures(first.handle());
            first.read([&] { monthOrders = figures.read(windows); });
        }
        beside.join();
        processorTotal += processProcessorMs();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        benchmark::DoNotOptimize(top.data());
    }
    state.counters["monthOrders"] = static_cast<double>(monthOrders);
    state.counters["processorMs"] = benchmark::Counter(processorTotal, benchmark::Counter::kAvgIterations);
}

void salesDashboardLoadStore(benchmark::State& state) {
    SalesDashboardProvider sales;
    sales.init();
    QCoro::waitFor(sales.loadDashboardData());
    double longest = 0;
    for (auto _ : state) {
        longest =
            std::max(longest, bench::longestInterfaceBlockMs([&sales] { return sales.loadDashboardData(); }));
        benchmark::DoNotOptimize(sales.todaySales());
    }
    state.counters["maxUiBlockMs"] = longest;
}

// The sales dashboard's figures through the C API.
void salesDashboardLoadRaw(benchmark::State& state) {
    bench::RawStatement window(rawWindowSql);
    bench::RawStatement openWindow(rawOpenWindowSql);
    bench::RawStatement orders("SELECT COUNT(*) FROM orders");
    bench::RawStatement products("SELECT COUNT(*) FROM products");
    bench::RawStatement newestOrders(rawNewestOrdersSql);
    for (auto _ : state) {
        const PlainSum today = plainSum(window, openWindow, plainWindows().today);
        const int64_t counts = plainCount(orders) + plainCount(products);
        const std::vector<PlainOrderRow> recent = plainNewestOrders(newestOrders);
        benchmark::DoNotOptimize(today.cents + counts);
        benchmark::DoNotOptimize(recent.data());
    }
}

} // namespace

BENCHMARK_CAPTURE(dashboardFirstOpenStore, cached, false)
    ->Name("DashboardFirstOpen/store")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(dashboardFirstOpenRaw, cached, false)
    ->Name("DashboardFirstOpen/raw")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(dashboardFirstOpenStore, uncached, true)
    ->Name("DashboardFirstOpenUncached/store")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(dashboardFirstOpenRaw, uncached, true)
    ->Name("DashboardFirstOpenUncached/raw")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(dashboardOpenStore)->Name("DashboardOpen/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardOpen/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardLoadStore)->Name("DashboardLoad/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardReloadStore)->Name("DashboardReload/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardReload/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(salesDashboardLoadStore)
    ->Name("SalesDashboardLoad/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(salesDashboardLoadRaw)->Name("SalesDashboardLoad/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
