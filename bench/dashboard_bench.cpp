// The two dashboards' loads beside their floors: the same figures read straight through the SQLite C
// API (statements prepared once), amounts added up as whole minor units.
//
// DashboardOpen: the home dashboard as it opens after the PIN (a new holder, its first load).
// DashboardLoad: the home dashboard after a write (so nothing of the last load is reused).
// DashboardReload: the home dashboard again on an unchanged file, as after a sync run that changed
// nothing (only the last hour is read again).
// SalesDashboardLoad: the sales dashboard (the local table holds orders, so no server request).
// Each store case also reports maxUiBlockMs: the longest time its load kept the interface thread
// from turning its event loop.
#include "bench_support.h"
#include "providers/dashboard_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "services/database/sql_rows.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <unordered_map>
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

// This month's three best sellers: units per server id and per local id, joined to the products
// that hold those ids, then the three with the most units read.
std::vector<PlainProduct> plainBestSellers(bench::RawStatement& lines, bench::RawStatement& serverIds,
                                           bench::RawStatement& product, const PlainWindow& month) {
    lines.reset();
    lines.bind(1, month.from);
    lines.bind(2, month.to);
    std::unordered_map<int64_t, int64_t> byServerId;
    std::unordered_map<int64_t, int64_t> byLocalId;
    while (lines.step()) {
        if (!lines.isNull(0)) {
            byServerId[lines.integer(0)] += lines.integer(2);
        } else if (!lines.isNull(1)) {
            byLocalId[lines.integer(1)] += lines.integer(2);
        }
    }
    std::unordered_map<int64_t, int64_t> byProduct;
    serverIds.reset();
    while (serverIds.step()) {
        const auto found = byServerId.find(serverIds.integer(1));
        if (found != byServerId.end()) {
            byProduct[serverIds.integer(0)] += found->second;
            byServerId.erase(found);
        }
    }
    for (const auto& [id, units] : byLocalId) {
        byProduct[id] += units;
    }
    std::vector<std::pair<int64_t, int64_t>> ranked(byProduct.begin(), byProduct.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<PlainProduct> rows;
    for (const auto& [id, units] : ranked) {
        if (rows.size() == 3 || units <= 0) {
            break;
        }
        product.reset();
        product.bind(1, id);
        if (product.step()) {
            rows.push_back({product.text(0), product.text(3), product.real(1), units});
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

// The home dashboard's figures through the C API.
void dashboardRaw(benchmark::State& state) {
    bench::RawStatement window(rawWindowSql);
    bench::RawStatement openWindow(rawOpenWindowSql);
    bench::RawStatement orders("SELECT COUNT(*) FROM orders");
    bench::RawStatement products("SELECT COUNT(*) FROM products");
    bench::RawStatement customers("SELECT COUNT(*) FROM customers");
    bench::RawStatement lowCount(
        "SELECT COUNT(*) FROM products WHERE quantity <= quantityAlert AND quantity > 0");
    bench::RawStatement bestLines("SELECT productId, localProductId, quantity FROM order_lines "
                                  "WHERE createdOn >= ? AND createdOn < ? AND productName <> ''");
    bench::RawStatement serverIds("SELECT id, serverId FROM products WHERE serverId IS NOT NULL ORDER BY id DESC");
    bench::RawStatement bestProduct("SELECT name, salePrice, quantity, category FROM products WHERE id = ?");
    bench::RawStatement low("SELECT name, salePrice, quantity, category FROM products "
                            "WHERE quantity <= quantityAlert AND quantity > 0 ORDER BY id LIMIT 3");
    bench::RawStatement newestCustomers(
        "SELECT firstName, lastName, email FROM customers ORDER BY createdOn DESC LIMIT 3");
    bench::RawStatement newestOrders(rawNewestOrdersSql);
    int64_t monthOrders = 0;
    for (auto _ : state) {
        const PlainWindows windows = plainWindows();
        const PlainSum month = plainSum(window, openWindow, windows.month);
        const PlainSum today = plainSum(window, openWindow, windows.today);
        const PlainSum hour = plainSum(window, openWindow, windows.lastHour);
        monthOrders = month.count;
        const int64_t counts =
            plainCount(orders) + plainCount(products) + plainCount(customers) + plainCount(lowCount);
        const std::vector<PlainProduct> topRows =
            plainBestSellers(bestLines, serverIds, bestProduct, windows.month);
        const std::vector<PlainProduct> lowRows = plainProducts(low);
        newestCustomers.reset();
        std::vector<std::string> names;
        while (newestCustomers.step()) {
            names.push_back(newestCustomers.text(0) + " " + newestCustomers.text(1) +
                            newestCustomers.text(2));
        }
        const std::vector<PlainOrderRow> recent = plainNewestOrders(newestOrders);
        benchmark::DoNotOptimize(month.cents + today.cents + hour.cents + counts);
        benchmark::DoNotOptimize(topRows.data());
        benchmark::DoNotOptimize(lowRows.data());
        benchmark::DoNotOptimize(names.data());
        benchmark::DoNotOptimize(recent.data());
    }
    state.counters["monthOrders"] = static_cast<double>(monthOrders);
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

BENCHMARK(dashboardOpenStore)->Name("DashboardOpen/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardOpen/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(dashboardLoadStore)->Name("DashboardLoad/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardLoad/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(dashboardReloadStore)->Name("DashboardReload/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dashboardRaw)->Name("DashboardReload/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(salesDashboardLoadStore)
    ->Name("SalesDashboardLoad/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(salesDashboardLoadRaw)->Name("SalesDashboardLoad/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
