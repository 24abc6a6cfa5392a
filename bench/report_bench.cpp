// The reports at 100,000 products and 1,000,000 orders (about 2.9 million order lines), each case
// beside the same work done on the same file through the SQLite C API (statements prepared once,
// values read into plain C++ types, sums into plain arrays):
//  - Sales and Profit & Loss over a year and over a month, a new range every iteration (so nothing
//    comes from the engine's cache), against the period's order lines summed per product into an
//    array indexed by product id, and what both reports show beside their rows: the period's orders
//    added up (their number, total and customers), and for Profit & Loss the period's purchases;
//  - Invoice, Daily Sales and Customers over a year and a month, against the period's orders read
//    from the orders table and added up (the invoice rows kept, the days and the customer names
//    summed);
//  - SalesMonthFirstOpen: the Sales report's first open, as the window does it: a new engine reads
//    the products and makes the default 31 days, once, in a process nothing warmed before, against
//    the products read into plain strings and the 31 days summed; "faults" counts the pages of
//    memory each touched for the first time;
// And cases without a floor, whose counters are the goal:
//  - a keystroke in the search of a year's invoices: the engine's search and sort of the rows
//    already made, with the longest time the interface thread was held ("maxBlockMs", goal <= 16)
//    and the most of its own work within one hold ("maxOwnBlockMs");
//  - OrderInsertDuringReport: orders placed on the interface thread every few milliseconds while a
//    year's Sales report is made, with the longest single placement ("maxInsertMs", goal <= 16);
//    OrderInsertAlone places them for two seconds with no report running: its "maxInsertMs" is what
//    the disk alone makes a placement wait;
//  - SalesYearDuringWrites: a year's Sales report made while another connection writes a product row
//    every 2 ms, each write its own commit (as the program's sync marks the rows it sent): its time
//    is to be read against SalesYear's ("writes" counts the commits made meanwhile);
//  - the process's peak memory while the engine makes the year reports ("peakRssMB", goal <= 300),
//    from what it held before them ("startRssMB").
#include "bench_support.h"
#include "core/values/date_range.h"
#include "models/order.h"
#include "providers/reports_provider.h"
#include "services/order_service.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

ReportsProvider& reportEngine() {
    static bench::RunKept<ReportsProvider> engine;
    if (!engine) {
        QCoro::waitFor(engine.keep(std::make_unique<ReportsProvider>()).loadAll());
    }
    return *engine;
}

// A period of the given length ending shift days before today: every iteration asks for a period not
// asked before.
DateRange reportPeriod(int days, int shift) {
    const QDate last = QDate::currentDate().addDays(-shift);
    return DateRange::ofDays(last.addDays(-(days - 1)), last);
}

int reportShift = 0;

void reportStore(benchmark::State& state, ReportType type, int days) {
    ReportsProvider& engine = reportEngine();
    engine.setDateRange(reportPeriod(days, ++reportShift % 60));
    QCoro::waitFor(engine.prepare(type));
    qsizetype rows = 0;
    for (auto _ : state) {
        engine.setDateRange(reportPeriod(days, ++reportShift % 60));
        QCoro::waitFor(engine.prepare(type));
        rows = engine.exportOf(type).rowCount;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The minor page faults of the whole process so far: each is a page of memory touched for the first
// time, which costs far more on some machines (a virtual one) than on others.
long minorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A new engine: its load and the default period's report, once, before any other case has warmed
// the process (this case is registered first), as the window's first open does it.
void reportFirstOpen(benchmark::State& state) {
    qsizetype rows = 0;
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        auto engine = std::make_unique<ReportsProvider>();
        QCoro::waitFor(engine->prepare(ReportType::sales));
        rows = engine->exportOf(ReportType::sales).rowCount;
        benchmark::DoNotOptimize(rows);
        // Freed outside the timing: the window keeps its engine.
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["faults"] = static_cast<double>(minorPageFaults() - faultsBefore);
}

std::string plainDay(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T00:00:00.000";
}

struct PlainBounds {
    std::string start;
    std::string end;
};

PlainBounds plainBounds(int days, int shift) {
    const DateRange period = reportPeriod(days, shift);
    return {plainDay(period.first), plainDay(period.last.addDays(1))};
}

int64_t minorUnits(double amount) {
    return std::llround(amount * 100.0);
}

// The products as a floor finds an order line's product: its place by server id and by local id,
// and each place's unit cost.
struct PlainProductIndex {
    std::unordered_map<int64_t, size_t> byServerId;
    std::unordered_map<int64_t, size_t> byLocalId;
    std::vector<int64_t> unitCost;

    // Takes the current row of a statement whose first three columns are id, serverId, purchasePrice.
    void add(const bench::RawStatement& row) {
        const size_t at = unitCost.size();
        byLocalId.emplace(row.integer(0), at);
        if (!row.isNull(1)) {
            byServerId.emplace(row.integer(1), at);
        }
        unitCost.push_back(minorUnits(row.real(2)));
    }
};

const char* const plainLinesSql = "SELECT productId, localProductId, productName, quantity, lineTotal FROM order_lines "
                                  "WHERE createdOn >= ?1 AND createdOn < ?2";

// The period's lines summed per product, as the reports find a line's product: by its server id,
// else by its local id; the lines of no product (deleted since) per name. Sums go into arrays indexed
// by the product's place. Answers the number of rows a report would show.
size_t sumPlainLines(bench::RawStatement& lines, const PlainProductIndex& products, int days) {
    const PlainBounds bounds = plainBounds(days, ++reportShift % 60);
    const size_t count = products.unitCost.size();
    std::vector<int64_t> units(count, 0), amount(count, 0), cost(count, 0);
    struct Unknown {
        int64_t units = 0, amount = 0;
    };
    std::unordered_map<std::string, Unknown> byName;
    lines.reset();
    lines.bind(1, bounds.start);
    lines.bind(2, bounds.end);
    const auto placeOf = [](const std::unordered_map<int64_t, size_t>& index, int64_t id) {
        const auto found = index.find(id);
        return found == index.end() ? SIZE_MAX : found->second;
    };
    while (lines.step()) {
        const int64_t quantity = lines.integer(3);
        const int64_t total = minorUnits(lines.real(4));
        size_t at = lines.isNull(0) ? SIZE_MAX : placeOf(products.byServerId, lines.integer(0));
        if (at == SIZE_MAX && !lines.isNull(1)) {
            at = placeOf(products.byLocalId, lines.integer(1));
        }
        if (at == SIZE_MAX) {
            Unknown& unknown = byName[lines.text(2)];
            unknown.units += quantity;
            unknown.amount += total;
            continue;
        }
        units[at] += quantity;
        amount[at] += total;
        cost[at] += products.unitCost[at] * quantity;
    }
    size_t shown = byName.size();
    for (const int64_t sold : units) {
        shown += sold != 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(amount.data());
    benchmark::DoNotOptimize(cost.data());
    return shown;
}

// The period's orders as the Sales and Profit & Loss reports show them beside their rows: how many,
// their total, and the customers among them (each id once, each name once, one walk-in; a name that
// reads as a counted id is that customer).
struct PlainOrderFigures {
    int64_t count = 0;
    int64_t total = 0;
    int64_t customers = 0;
};

const char* const plainOrdersSql =
    "SELECT totalAmount, customerId, customerName FROM orders WHERE createdOn >= ?1 AND createdOn < ?2";

PlainOrderFigures sumPlainOrders(bench::RawStatement& orders, const PlainBounds& bounds) {
    PlainOrderFigures figures;
    std::unordered_set<int64_t> ids;
    std::unordered_set<std::string> names;
    bool walkIn = false;
    orders.reset();
    orders.bind(1, bounds.start);
    orders.bind(2, bounds.end);
    while (orders.step()) {
        ++figures.count;
        figures.total += minorUnits(orders.real(0));
        if (!orders.isNull(1)) {
            ids.insert(orders.integer(1));
        } else if (!orders.isNull(2)) {
            names.insert(orders.text(2));
        } else {
            walkIn = true;
        }
    }
    figures.customers = static_cast<int64_t>(ids.size() + names.size()) + (walkIn ? 1 : 0);
    for (const std::string& name : names) {
        const bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
        if ((walkIn && name == "walkin") || (digits && name.size() < 19 && ids.count(std::stoll(name)) > 0)) {
            --figures.customers;
        }
    }
    return figures;
}

// The purchases as the engine holds them for the Profit & Loss report: each one's date (canonical
// text) and total, read before the timed loop.
struct PlainPurchase {
    std::string date;
    int64_t total = 0;
};

std::vector<PlainPurchase> plainPurchases() {
    bench::RawStatement read("SELECT purchaseDate, totalAmount FROM purchases");
    std::vector<PlainPurchase> purchases;
    while (read.step()) {
        purchases.push_back({read.text(0), minorUnits(read.real(1))});
    }
    return purchases;
}

// The period's lines summed per product, the products looked up in maps made before the timed loop;
// and, as both reports show them, the period's orders added up; for the Profit & Loss report the
// period's purchases too.
void linesRaw(benchmark::State& state, int days, bool purchasesToo) {
    bench::RawStatement products("SELECT id, serverId, purchasePrice FROM products");
    PlainProductIndex index;
    while (products.step()) {
        index.add(products);
    }
    const std::vector<PlainPurchase> purchases =
        purchasesToo ? plainPurchases() : std::vector<PlainPurchase>();
    bench::RawStatement lines(plainLinesSql);
    bench::RawStatement orders(plainOrdersSql);
    size_t shown = 0;
    for (auto _ : state) {
        shown = sumPlainLines(lines, index, days);
        // The same period again (sumPlainLines moved on to it).
        const PlainBounds bounds = plainBounds(days, reportShift % 60);
        benchmark::DoNotOptimize(sumPlainOrders(orders, bounds));
        int64_t bought = 0;
        for (const PlainPurchase& purchase : purchases) {
            if (purchase.date >= bounds.start && purchase.date < bounds.end) {
                bought += purchase.total;
            }
        }
        benchmark::DoNotOptimize(bought);
    }
    state.counters["rows"] = static_cast<double>(shown);
}

// The first open's floor: what the report shows of each product read into plain strings and the
// lookup maps made, then the default 31 days summed.
void firstOpenRaw(benchmark::State& state) {
    struct PlainProduct {
        std::optional<int64_t> serverId;
        std::string name, sku, category, brand;
        int64_t quantity = 0;
    };
    bench::RawStatement products("SELECT id, serverId, purchasePrice, name, sku, category, brand, quantity FROM products");
    bench::RawStatement lines(plainLinesSql);
    size_t shown = 0;
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        std::vector<PlainProduct> list;
        PlainProductIndex index;
        products.reset();
        while (products.step()) {
            index.add(products);
            list.push_back({products.optionalInteger(1), products.text(3), products.text(4), products.text(5),
                            products.text(6), products.integer(7)});
        }
        shown = sumPlainLines(lines, index, 31);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["rows"] = static_cast<double>(shown);
    state.counters["faults"] = static_cast<double>(minorPageFaults() - faultsBefore);
}

struct PlainInvoice {
    std::string number, customer, createdOn, payment, status;
    int64_t amount = 0;
};

void invoiceRaw(benchmark::State& state, int days) {
    bench::RawStatement orders(
        "SELECT orderNumber, customerName, createdOn, totalAmount, paymentMethod, status "
        "FROM orders WHERE createdOn >= ?1 AND createdOn < ?2 ORDER BY createdOn DESC");
    size_t rows = 0;
    for (auto _ : state) {
        const PlainBounds bounds = plainBounds(days, ++reportShift % 60);
        std::vector<PlainInvoice> invoices;
        int64_t paid = 0;
        orders.reset();
        orders.bind(1, bounds.start);
        orders.bind(2, bounds.end);
        while (orders.step()) {
            PlainInvoice invoice{orders.text(0), orders.text(1), orders.text(2),
                                 orders.text(4), orders.text(5), minorUnits(orders.real(3))};
            if (invoice.status == "completed") {
                paid += invoice.amount;
            }
            invoices.push_back(std::move(invoice));
        }
        rows = invoices.size();
        benchmark::DoNotOptimize(paid);
        benchmark::DoNotOptimize(invoices.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void dailyRaw(benchmark::State& state, int days) {
    bench::RawStatement orders("SELECT createdOn, totalAmount, paymentMethod FROM orders "
                               "WHERE createdOn >= ?1 AND createdOn < ?2");
    size_t rows = 0;
    for (auto _ : state) {
        const PlainBounds bounds = plainBounds(days, ++reportShift % 60);
        struct Day {
            int64_t orders = 0, total = 0, cash = 0, card = 0;
        };
        std::unordered_map<std::string, Day> byDay;
        orders.reset();
        orders.bind(1, bounds.start);
        orders.bind(2, bounds.end);
        while (orders.step()) {
            Day& day = byDay[orders.text(0).substr(0, 10)];
            const int64_t amount = minorUnits(orders.real(1));
            std::string method = orders.text(2);
            for (char& c : method) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            ++day.orders;
            day.total += amount;
            if (method.find("cash") != std::string::npos) {
                day.cash += amount;
            } else if (method.find("card") != std::string::npos) {
                day.card += amount;
            }
        }
        rows = byDay.size();
        benchmark::DoNotOptimize(byDay.size());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void customersRaw(benchmark::State& state, int days) {
    bench::RawStatement orders("SELECT customerName, totalAmount, createdOn FROM orders "
                               "WHERE createdOn >= ?1 AND createdOn < ?2");
    bench::RawStatement customers("SELECT firstName, lastName, phone, city FROM customers");
    size_t rows = 0;
    for (auto _ : state) {
        const PlainBounds bounds = plainBounds(days, ++reportShift % 60);
        struct Spent {
            int64_t orders = 0, spent = 0;
            std::string last;
        };
        std::unordered_map<std::string, Spent> byName;
        orders.reset();
        orders.bind(1, bounds.start);
        orders.bind(2, bounds.end);
        while (orders.step()) {
            std::string name = orders.text(0);
            if (name.empty()) {
                continue;
            }
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            Spent& entry = byName[name];
            ++entry.orders;
            entry.spent += minorUnits(orders.real(1));
            std::string when = orders.text(2);
            if (when > entry.last) {
                entry.last = std::move(when);
            }
        }
        customers.reset();
        rows = 0;
        while (customers.step()) {
            std::string name = customers.text(0) + " " + customers.text(1);
            benchmark::DoNotOptimize(byName.find(name));
            ++rows;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// One keystroke in the search of a year's invoices: the engine filters and sorts the rows it made,
// off the interface thread; the longest hold of the interface thread is the counter ("maxBlockMs").
// Beside it, the most processor time the interface thread itself spent between two turns of its event
// loop ("maxOwnBlockMs": the program's own work in a block), its processor time over the keystroke it
// spent most on ("maxCpuMs": the heartbeat's own wake-ups, one a millisecond, are most of it, so it
// grows with the keystroke's length) and how often the system took the processor from it during the
// keystroke of the longest hold ("preempted"): a hold far longer than the thread's own time in it is a
// wait for a processor on a loaded machine, not work of the program.
void invoiceSearchKeystroke(benchmark::State& state) {
    ReportsProvider& engine = reportEngine();
    engine.setDateRange(reportPeriod(365, 0));
    QCoro::waitFor(engine.prepare(ReportType::invoice));
    const QStringList typed{QStringLiteral("O"),       QStringLiteral("OR"),   QStringLiteral("ORD-00"),
                            QStringLiteral("ORD-000"), QStringLiteral("walk"), QString()};
    double longest = 0;
    double longestOwn = 0;
    double busiest = 0;
    double preemptedAtLongest = 0;
    int next = 0;
    for (auto _ : state) {
        const QString text = typed.at(next);
        next = (next + 1) % typed.size();
        const bench::ThreadUsage before = bench::ThreadUsage::now();
        const bench::InterfaceBlocks blocks = bench::interfaceBlocks([&engine, text]() -> QCoro::Task<void> {
            engine.setSearch(text);
            return engine.prepare(ReportType::invoice);
        });
        const bench::ThreadUsage used = bench::ThreadUsage::now() - before;
        busiest = std::max(busiest, used.cpuMs);
        longestOwn = std::max(longestOwn, blocks.longestOwnMs);
        if (blocks.longestMs > longest) {
            longest = blocks.longestMs;
            preemptedAtLongest = static_cast<double>(used.preempted);
        }
    }
    engine.setSearch(QString());
    state.counters["maxBlockMs"] = longest;
    state.counters["maxOwnBlockMs"] = longestOwn;
    state.counters["maxCpuMs"] = busiest;
    state.counters["preempted"] = preemptedAtLongest;
}

// One sale as the till places it, timed: the longest so far is kept.
void placeTimedOrder(int number, double& longest) {
    Order order;
    order.orderNumber = QStringLiteral("RPT-%1").arg(number, 8, 10, QLatin1Char('0'));
    order.items = {
        OrderLine::fromJson(QJsonObject{{QStringLiteral("productId"), 1},
                                        {QStringLiteral("productName"), QStringLiteral("Product 1")},
                                        {QStringLiteral("quantity"), 1},
                                        {QStringLiteral("total"), 10.0}})};
    order.subtotal = Money::fromWhole(10);
    order.totalAmount = Money::fromWhole(10);
    order.paymentMethod = QStringLiteral("cash");
    order.status = QStringLiteral("completed");
    QElapsedTimer timer;
    timer.start();
    OrderService::instance().addOrder(order);
    longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
}

int placedOrders = 0;

// The same placements with no report running: what a placement takes on this disk by itself (its
// commit waits for the file to reach the disk), the line against which OrderInsertDuringReport reads.
void orderInsertAlone(benchmark::State& state) {
    double longest = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer placer;
        placer.setInterval(5);
        QObject::connect(&placer, &QTimer::timeout, &loop, [&] { placeTimedOrder(++placedOrders, longest); });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        placer.start();
        loop.exec();
    }
    state.counters["maxInsertMs"] = longest;
}

// Orders placed on the interface thread every 5 ms while a year's Sales report is made on the reader.
void orderInsertDuringReport(benchmark::State& state) {
    ReportsProvider& engine = reportEngine();
    double longest = 0;
    const int placedBefore = placedOrders;
    for (auto _ : state) {
        engine.setDateRange(reportPeriod(365, ++reportShift % 60));
        QEventLoop loop;
        QTimer placer;
        placer.setInterval(5);
        QObject::connect(&placer, &QTimer::timeout, &loop, [&] { placeTimedOrder(++placedOrders, longest); });
        placer.start();
        QCoro::connect(engine.prepare(ReportType::sales), &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    state.counters["maxInsertMs"] = longest;
    state.counters["placed"] = placedOrders - placedBefore;
}

// A writer of its own connection and thread: one product row changed and committed every 2 ms until
// stopped, waiting for the file as long as it must.
class SteadyWriter {
public:
    explicit SteadyWriter(const std::string& path)
        : _thread([this, path] { run(path); }) {}
    ~SteadyWriter() {
        _stop = true;
        _thread.join();
    }
    int commits() const { return _commits; }

private:
    void run(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 60000);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE products SET isSynced = isSynced WHERE id = ?", -1, &update, nullptr);
        for (int id = 1; !_stop; ++id) {
            sqlite3_bind_int(update, 1, id);
            if (sqlite3_step(update) == SQLITE_DONE) {
                ++_commits;
            }
            sqlite3_reset(update);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_finalize(update);
        sqlite3_close(db);
    }

    std::atomic<bool> _stop = false;
    std::atomic<int> _commits = 0;
    std::thread _thread;
};

void salesYearDuringWrites(benchmark::State& state) {
    ReportsProvider& engine = reportEngine();
    int commits = 0;
    for (auto _ : state) {
        SteadyWriter writer(DatabaseService::instance().databasePath().toStdString());
        engine.setDateRange(reportPeriod(365, ++reportShift % 60));
        QCoro::waitFor(engine.prepare(ReportType::sales));
        commits += writer.commits();
        benchmark::DoNotOptimize(engine.exportOf(ReportType::sales).rowCount);
    }
    state.counters["writes"] = commits;
}

// The peak is the process's, from here on: what the floors before held (a year of orders as plain
// strings) is given back first, and the peak mark is set to what the process holds now.
void restartPeakMemory() {
    malloc_trim(0);
    bench::Resident::resetPeak();
}

// The process's peak memory while the engine makes each report of a year again (a new period each),
// keeping them as the window does.
void reportMemory(benchmark::State& state) {
    ReportsProvider& engine = reportEngine();
    restartPeakMemory();
    const double before = bench::Resident::read().peakMb;
    for (auto _ : state) {
        for (const ReportType type : {ReportType::sales, ReportType::profitLoss, ReportType::invoice,
                                      ReportType::dailySales, ReportType::customers}) {
            engine.setDateRange(reportPeriod(365, ++reportShift % 60));
            QCoro::waitFor(engine.prepare(type));
        }
    }
    state.counters["startRssMB"] = before;
    state.counters["peakRssMB"] = bench::Resident::read().peakMb;
}

const int reportYear = 365;
const int reportMonth = 30;

} // namespace

// One iteration each: later ones would find the memory and the file's pages the first one brought in.
BENCHMARK(reportFirstOpen)->Name("SalesMonthFirstOpen/store")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(firstOpenRaw)->Name("SalesMonthFirstOpen/raw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(reportStore, year, ReportType::sales, reportYear)
    ->Name("SalesYear/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(linesRaw, year, reportYear, false)->Name("SalesYear/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, month, ReportType::sales, reportMonth)
    ->Name("SalesMonth/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(linesRaw, month, reportMonth, false)->Name("SalesMonth/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, plYear, ReportType::profitLoss, reportYear)
    ->Name("ProfitLossYear/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(linesRaw, plYear, reportYear, true)
    ->Name("ProfitLossYear/raw")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, plMonth, ReportType::profitLoss, reportMonth)
    ->Name("ProfitLossMonth/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(linesRaw, plMonth, reportMonth, true)
    ->Name("ProfitLossMonth/raw")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, invoiceYear, ReportType::invoice, reportYear)
    ->Name("InvoiceYear/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(invoiceRaw, year, reportYear)->Name("InvoiceYear/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, invoiceMonth, ReportType::invoice, reportMonth)
    ->Name("InvoiceMonth/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(invoiceRaw, month, reportMonth)->Name("InvoiceMonth/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, dailyYear, ReportType::dailySales, reportYear)
    ->Name("DailySalesYear/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dailyRaw, year, reportYear)->Name("DailySalesYear/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, dailyMonth, ReportType::dailySales, reportMonth)
    ->Name("DailySalesMonth/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dailyRaw, month, reportMonth)->Name("DailySalesMonth/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, customersYear, ReportType::customers, reportYear)
    ->Name("CustomersYear/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(customersRaw, year, reportYear)->Name("CustomersYear/raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reportStore, customersMonth, ReportType::customers, reportMonth)
    ->Name("CustomersMonth/store")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(customersRaw, month, reportMonth)
    ->Name("CustomersMonth/raw")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(reportMemory)->Name("ReportEngineMemory")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(invoiceSearchKeystroke)->Name("InvoiceYearSearchKeystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(salesYearDuringWrites)
    ->Name("SalesYearDuringWrites")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(orderInsertAlone)->Name("OrderInsertAlone")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(orderInsertDuringReport)
    ->Name("OrderInsertDuringReport")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
