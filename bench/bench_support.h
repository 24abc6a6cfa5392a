#pragma once

// What every benchmark shares: the synthetic shop, made once per run in a temporary file, the floor
// every store case is measured against, and the report of each case's time against its floor.
//
// The floor ("<case>/raw") does the same work straight on the SQLite C API over the same connection:
// its statements are prepared once before the timed loop, values are bound and read into plain C++
// types (int64_t, double, std::string), with no Qt string or date conversion.
//
// Sizes: 100,000 products, 1,000,000 orders, 5,000 suppliers, 100,000 purchases and 2,000 employees
// unless VAZURIR_BENCH_PRODUCTS, VAZURIR_BENCH_ORDERS, VAZURIR_BENCH_SUPPLIERS,
// VAZURIR_BENCH_PURCHASES and VAZURIR_BENCH_EMPLOYEES ask for others (smaller for a quick run);
// VAZURIR_BENCH_CUSTOMERS sets the number of customers (the dataset's own default otherwise).
// VAZURIR_BENCH_DATASET names a file make_dataset wrote: the run works on a copy of it instead.
// The file lives in the folder of the run (run_folder.h), which goes however the run ends.

#include "core/values/iso_date_time.h"
#include "dataset_builder.h"
#include "run_folder.h"
#include "services/database/database_service.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bench {

inline int sizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

struct Shop {
    DatasetBuilder::Size size;
    QString path;
};

// A copy of a shop that make_dataset wrote (VAZURIR_BENCH_DATASET), so that runs skip the minutes of
// making a million orders; the sizes are those of the copy. The benchmarks write to the copy only.
inline void useExistingDataset(const QString& existing, Shop& made) {
    if (!QFile::copy(existing, made.path)) {
        throw std::runtime_error("Cannot copy the dataset " + existing.toStdString());
    }
    DatabaseService::instance().setDatabasePath(made.path);
    SQLite::Database& db = DatabaseService::instance().database();
    const auto count = [&db](const char* table) {
        return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    };
    made.size.products = count("products");
    made.size.orders = count("orders");
    made.size.suppliers = count("suppliers");
    made.size.purchases = count("purchases");
    made.size.customers = count("customers");
    made.size.employees = count("employees");
    std::printf("Dataset: a copy of %s: %d products, %d orders, %d suppliers, %d purchases, %d customers, %d "
                "employees\n",
                qPrintable(existing), made.size.products, made.size.orders, made.size.suppliers,
                made.size.purchases, made.size.customers, made.size.employees);
}

// The shop's database, opened through DatabaseService (so with the program's own open hook) and
// filled once.
inline const Shop& shop() {
    static Shop made;
    if (made.path.isEmpty()) {
        made.size.products = sizeFromEnvironment("VAZURIR_BENCH_PRODUCTS", 100000);
        made.size.orders = sizeFromEnvironment("VAZURIR_BENCH_ORDERS", 1000000);
        made.size.suppliers = sizeFromEnvironment("VAZURIR_BENCH_SUPPLIERS", 5000);
        made.size.purchases = sizeFromEnvironment("VAZURIR_BENCH_PURCHASES", 100000);
        made.size.customers = sizeFromEnvironment("VAZURIR_BENCH_CUSTOMERS", made.size.customers);
        made.size.employees = sizeFromEnvironment("VAZURIR_BENCH_EMPLOYEES", 2000);
        made.path = inRunFolder(QStringLiteral("vazurir.db"));
        const QString existing = qEnvironmentVariable("VAZURIR_BENCH_DATASET");
        if (!existing.isEmpty()) {
            useExistingDataset(existing, made);
            return made;
        }
        DatabaseService::instance().setDatabasePath(made.path);
        QElapsedTimer timer;
        timer.start();
        DatasetBuilder(DatabaseService::instance().database()).build(made.size);
        std::printf("Dataset: %d products, %d orders, %d suppliers, %d purchases, %d customers, %d "
                    "employees in %s (%.1f s)\n",
                    made.size.products, made.size.orders, made.size.suppliers, made.size.purchases,
                    made.size.customers, made.size.employees, qPrintable(made.path),
                    static_cast<double>(timer.elapsed()) / 1000.0);
    }
    return made;
}

// The keys a lookup case walks through: product numbers (1-based) drawn with a fixed seed, so that
// a store case and its floor look up the same products in the same order. Callers turn them into the
// key types of their side before the timed loop.
inline std::vector<int> randomProductNumbers() {
    QRandomGenerator random(4242);
    std::vector<int> numbers(4096);
    for (int& number : numbers) {
        number = 1 + static_cast<int>(random.bounded(shop().size.products));
    }
    return numbers;
}

// One statement of a floor, prepared once on the shop's connection and finalized when it goes out of
// scope (always before the connection closes). A failure ends the run: a floor must not err.
class RawStatement {
public:
    explicit RawStatement(const std::string& sql)
        : RawStatement(DatabaseService::instance().database().getHandle(), sql) {}
    // On another connection of the floor's own (one it opened beside the shop's).
    RawStatement(sqlite3* handle, const std::string& sql)
        : _handle(handle) {
        check(sqlite3_prepare_v2(handle, sql.c_str(), static_cast<int>(sql.size()), &_statement, nullptr),
              sql);
    }
    ~RawStatement() { sqlite3_finalize(_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    void bind(int index, int64_t value) { check(sqlite3_bind_int64(_statement, index, value), "bind"); }
    void bind(int index, double value) { check(sqlite3_bind_double(_statement, index, value), "bind"); }
    void bindNull(int index) { check(sqlite3_bind_null(_statement, index), "bind"); }
    // The text must stay unchanged until the statement is reset.
    void bind(int index, const std::string& value) {
        check(
            sqlite3_bind_text(_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC),
            "bind");
    }

    // True while there is a row.
    bool step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        check(result == SQLITE_DONE ? SQLITE_OK : result, "step");
        return false;
    }
    void reset() { sqlite3_reset(_statement); }

    bool isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
    int64_t integer(int column) const { return sqlite3_column_int64(_statement, column); }
    double real(int column) const { return sqlite3_column_double(_statement, column); }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(_statement, column)))
                     : std::string();
    }
    std::optional<int64_t> optionalInteger(int column) const {
        return isNull(column) ? std::nullopt : std::optional<int64_t>(integer(column));
    }
    std::optional<double> optionalReal(int column) const {
        return isNull(column) ? std::nullopt : std::optional<double>(real(column));
    }
    std::optional<std::string> optionalText(int column) const {
        return isNull(column) ? std::nullopt : std::optional<std::string>(text(column));
    }

private:
    void check(int result, const std::string& what) const {
        if (result != SQLITE_OK) {
            std::fprintf(stderr, "Floor statement failed (%s): %s\n", what.c_str(), sqlite3_errmsg(_handle));
            std::abort();
        }
    }

    sqlite3* _handle = nullptr;
    sqlite3_stmt* _statement = nullptr;
};

// Prints every case as usual, then for each "<case>/store" with a "<case>/raw" beside it the ratio
// of their times (store / floor); with repetitions, of their medians.
// One keystroke of a search box per iteration: word typed letter by letter from its second letter
// to its end, then again (the return to the first letter untimed). search gets the text typed so
// far and answers something the compiler must keep.
template <typename Search>
void typeLetterByLetter(benchmark::State& state, const QString& word, Search search) {
    int length = 1;
    search(word.left(1));
    for (auto _ : state) {
        if (++length > word.size()) {
            state.PauseTiming();
            search(word.left(1));
            length = 2;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(search(word.left(length)));
    }
    search(QString());
}

// The floor of typeLetterByLetter: one query per prefix of word from its second letter, in turn.
// query gets the prefix and answers the matching ids.
template <typename Query>
void queryEachPrefix(benchmark::State& state, const QString& word, Query query) {
    std::vector<std::string> prefixes;
    for (int length = 2; length <= word.size(); ++length) {
        prefixes.push_back(word.left(length).toStdString());
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<int64_t> ids = query(prefixes[next]);
        next = (next + 1) % prefixes.size();
        benchmark::DoNotOptimize(ids.data());
    }
}

// The resident memory of this process and its peak since the last resetPeak(), in megabytes (as the
// system counts them: /proc/self/status).
struct Resident {
    double nowMb = 0;
    double peakMb = 0;

    static Resident read() {
        Resident resident;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return resident;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            const auto kilobytes = [&line] {
                return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
            };
            if (line.startsWith("VmRSS:")) {
                resident.nowMb = kilobytes();
            } else if (line.startsWith("VmHWM:")) {
                resident.peakMb = kilobytes();
            }
        }
        return resident;
    }
    // Starts the peak again from the memory held now.
    static void resetPeak() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
    }
};

// Every column of a product, as the state holds it.
inline const char* const rawProductColumns =
    "SELECT id, serverId, name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, "
    "createdBy, description, discountValue, quantityAlert, productType, status, imagePath, createdOn, isSynced "
    "FROM products";

struct RawProductRow {
    int64_t id = 0, quantity = 0, quantityAlert = 0, status = 0, isSynced = 0;
    std::optional<int64_t> serverId;
    std::string name, sku, category, brand, unit, createdBy, productType, createdOn;
    std::optional<std::string> description, imagePath;
    double purchasePrice = 0, salePrice = 0;
    std::optional<double> margin, discountValue;
};

inline RawProductRow rawProductRow(const RawStatement& read) {
    RawProductRow row;
    row.id = read.integer(0);
    row.serverId = read.optionalInteger(1);
    row.name = read.text(2);
    row.sku = read.text(3);
    row.category = read.text(4);
    row.brand = read.text(5);
    row.purchasePrice = read.real(6);
    row.salePrice = read.real(7);
    row.margin = read.optionalReal(8);
    row.unit = read.text(9);
    row.quantity = read.integer(10);
    row.createdBy = read.text(11);
    row.description = read.optionalText(12);
    row.discountValue = read.optionalReal(13);
    row.quantityAlert = read.integer(14);
    row.productType = read.text(15);
    row.status = read.integer(16);
    row.imagePath = read.optionalText(17);
    row.createdOn = read.text(18);
    row.isSynced = read.integer(19);
    return row;
}

// The floor of a product list load: every row of sql (product columns in rawProductColumns' order)
// read into plain rows, again and again.
inline void readEveryProduct(benchmark::State& state, const std::string& sql) {
    RawStatement all(sql);
    for (auto _ : state) {
        all.reset();
        std::vector<RawProductRow> rows;
        rows.reserve(static_cast<size_t>(shop().size.products));
        while (all.step()) {
            rows.push_back(rawProductRow(all));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// The floor of a product list that is searched as the till and the catalogue search it: every row of
// sql read into plain rows (as readEveryProduct), and what such a list keeps beside them, made in plain
// C++: each product's key (its name, SKU and category lower-cased, kept apart by a character nobody
// types) in one text, the product of each id and of each SKU, and the distinct categories and brands
// in the order first met.
inline void readEveryProductIndexed(benchmark::State& state, const std::string& sql) {
    RawStatement all(sql);
    const auto lowered = [](std::string& keys, const std::string& text) {
        for (const char c : text) {
            keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    };
    for (auto _ : state) {
        all.reset();
        const auto expected = static_cast<size_t>(shop().size.products);
        std::vector<RawProductRow> rows;
        rows.reserve(expected);
        std::string keys;
        std::vector<std::pair<size_t, size_t>> keyPlaces;
        keyPlaces.reserve(expected);
        std::unordered_map<int64_t, size_t> byId;
        byId.reserve(expected);
        std::unordered_map<std::string, size_t> bySku;
        bySku.reserve(expected);
        std::vector<std::string> categories, brands;
        std::unordered_set<std::string> seenCategories, seenBrands;
        while (all.step()) {
            RawProductRow row = rawProductRow(all);
            const size_t start = keys.size();
            lowered(keys, row.name);
            keys.push_back('\x1f');
            lowered(keys, row.sku);
            keys.push_back('\x1f');
            lowered(keys, row.category);
            keyPlaces.emplace_back(start, keys.size() - start);
            byId.emplace(row.id, rows.size());
            bySku.emplace(row.sku, rows.size());
            if (seenCategories.insert(row.category).second) {
                categories.push_back(row.category);
            }
            if (seenBrands.insert(row.brand).second) {
                brands.push_back(row.brand);
            }
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(keys.data());
    }
}

// The current local time in the canonical form "yyyy-MM-ddTHH:mm:ss.zzz", without Qt: for the
// floors' rows.
inline std::string plainNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03ld", now.tv_nsec / 1000000);
    return text;
}

// The floor of a first keystroke: the query for the first letter of word, again and again; the rows
// it matched are counted. query gets the letter and answers the matching ids.
template <typename Query>
void queryFirstLetter(benchmark::State& state, const QString& word, Query query) {
    const std::string text = word.left(1).toStdString();
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<int64_t> ids = query(text);
        rows = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The longest time the interface thread went without turning its event loop while a piece of work
// ran, in milliseconds: a heartbeat timer ticks every millisecond and the largest gap between two
// ticks is kept, from just before the work starts to the first tick after it ended (what ran before
// its first wait included). A gap is never below the heartbeat's own millisecond.
// The calling thread's processor time and the times the system took the processor from it while it
// could still run (involuntary context switches).
struct ThreadUsage {
    double cpuMs = 0;
    long preempted = 0;

    static ThreadUsage now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const auto ms = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3;
        };
        return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nivcsw};
    }
    ThreadUsage operator-(const ThreadUsage& earlier) const {
        return {cpuMs - earlier.cpuMs, preempted - earlier.preempted};
    }
};

// The interface thread's blocks while a piece of work ran (see longestInterfaceBlockMs): the longest
// gap between two heartbeat ticks, and the most processor time the thread itself spent within one gap
// (longestOwnMs). A gap much longer than the thread's own time in it was a wait for a processor on a
// loaded machine, not work of the program.
struct InterfaceBlocks {
    double longestMs = 0;
    double longestOwnMs = 0;
    // Every gap between two beats is a turn of the thread's loop: how many there were, how many took
    // over 16 ms (a frame) and how long those took together, out of the whole work's time.
    qint64 turns = 0;
    qint64 slowTurns = 0;
    double slowMs = 0;
    double totalMs = 0;
};

inline double threadProcessorMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline InterfaceBlocks interfaceBlocks(const std::function<QCoro::Task<void>()>& start) {
    using Clock = std::chrono::steady_clock;
    QEventLoop loop;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    bool ended = false;
    InterfaceBlocks blocks;
    Clock::time_point last = Clock::now();
    double lastOwn = threadProcessorMs();
    Clock::time_point began = last;
    QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
        const Clock::time_point now = Clock::now();
        const double own = threadProcessorMs();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        blocks.longestMs = std::max(blocks.longestMs, gap);
        blocks.longestOwnMs = std::max(blocks.longestOwnMs, own - lastOwn);
        ++blocks.turns;
        if (gap > 16.0) {
            ++blocks.slowTurns;
            blocks.slowMs += gap;
        }
        last = now;
        lastOwn = own;
        if (ended) {
            blocks.totalMs = std::chrono::duration<double, std::milli>(now - began).count();
            loop.quit();
        }
    });
    heartbeat.start();
    last = Clock::now();
    began = last;
    lastOwn = threadProcessorMs();
    QCoro::connect(start(), &loop, [&ended] { ended = true; });
    loop.exec();
    return blocks;
}

inline double longestInterfaceBlockMs(const std::function<QCoro::Task<void>()>& start) {
    return interfaceBlocks(start).longestMs;
}

// A list's opening as the interface thread sees it: each iteration makes a holder that holds nothing
// yet, loads it (the first open) and loads it again (a reopen: the list of the first load is then
// replaced), measuring the longest block of the interface thread over each (longestInterfaceBlockMs).
// The counters, in milliseconds: the longest block over every open (the goal is at most 16), the
// median of the opens' longest blocks, the longest of each kind of open, and the most processor time
// the thread itself spent within one block (longest_own_block_ms: what of a block was the program's
// work rather than a wait for a processor); rows is the size of the list loaded.
template <typename Holder>
void listOpenInterfaceBlock(benchmark::State& state, const std::function<std::unique_ptr<Holder>()>& make,
                            const std::function<QCoro::Task<void>(Holder&)>& load,
                            const std::function<qsizetype(const Holder&)>& rows) {
    std::vector<double> firstOpens;
    std::vector<double> reopens;
    double longestOwn = 0;
    qsizetype loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Holder> holder = make();
        state.ResumeTiming();
        for (std::vector<double>* opens : {&firstOpens, &reopens}) {
            const InterfaceBlocks blocks = interfaceBlocks([&holder, &load] { return load(*holder); });
            opens->push_back(blocks.longestMs);
            longestOwn = std::max(longestOwn, blocks.longestOwnMs);
        }
        loaded = rows(*holder);
        state.PauseTiming();
        holder.reset();
        state.ResumeTiming();
    }
    std::vector<double> all = firstOpens;
    all.insert(all.end(), reopens.begin(), reopens.end());
    std::sort(all.begin(), all.end());
    state.counters["longest_block_ms"] = all.back();
    state.counters["median_block_ms"] = all[all.size() / 2];
    state.counters["first_open_block_ms"] = *std::max_element(firstOpens.begin(), firstOpens.end());
    state.counters["reopen_block_ms"] = *std::max_element(reopens.begin(), reopens.end());
    state.counters["longest_own_block_ms"] = longestOwn;
    state.counters["rows"] = static_cast<double>(loaded);
}

// The store side of a list's load through the database reader: the load awaited, again and again, on
// one holder (each load replaces the list of the one before). Time it by the clock on the wall
// (UseRealTime): the reading runs on the reader's thread.
template <typename Holder>
void listLoadThroughReader(benchmark::State& state, Holder& holder,
                           const std::function<QCoro::Task<void>(Holder&)>& load,
                           const std::function<qsizetype(const Holder&)>& rows) {
    QCoro::waitFor(load(holder));
    for (auto _ : state) {
        QCoro::waitFor(load(holder));
    }
    state.counters["rows"] = static_cast<double>(rows(holder));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // The name the case was given, without the settings Google Benchmark appends.
            const QString name = QString::fromStdString(run.run_name.function_name);
            // With --benchmark_repetitions the median of the repetitions stands for the case.
            if (run.run_type == Run::RT_Iteration && !_medians.contains(name)) {
                _times[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                _times[name] = run.GetAdjustedRealTime();
                _medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\n%-34s %14s %14s %8s\n", "case", "store", "floor", "ratio");
        for (auto it = _times.cbegin(); it != _times.cend(); ++it) {
            if (!it.key().endsWith(QLatin1String("/store"))) {
                continue;
            }
            const QString name = it.key().chopped(6);
            const auto raw = _times.constFind(name + QStringLiteral("/raw"));
            if (raw == _times.cend() || raw.value() <= 0) {
                continue;
            }
            std::printf("%-34s %14.1f %14.1f %7.2fx\n", qPrintable(name), it.value(), raw.value(),
                        it.value() / raw.value());
        }
        std::printf("(times in the unit of the table above; ratio = store / floor, the floor being the "
                    "SQLite C API with statements prepared once)\n");
    }

private:
    QMap<QString, double> _times;
    QSet<QString> _medians;
};

// What a benchmark keeps for the whole run (a state holder loaded once): the objects' ends, the last
// kept first. Never destroyed itself, so that nothing depends on the order of the exit handlers.
inline std::vector<std::function<void()>>& runObjectEnds() {
    static auto* const ends = new std::vector<std::function<void()>>;
    return *ends;
}

// Ends what the cases kept, the last kept first: runIn does it once the cases ran, while the database
// is open and the application lives.
inline void endRunObjects() {
    std::vector<std::function<void()>>& ends = runObjectEnds();
    while (!ends.empty()) {
        const std::function<void()> end = std::move(ends.back());
        ends.pop_back();
        end();
    }
}

// An object of the program a benchmark makes once and keeps for the run, in a static of its own:
//     static bench::RunKept<PosProvider> till;
//     if (!till) { till.keep(std::make_unique<PosProvider>()); ... }
// It goes with the others after the cases (endRunObjects), never with the exit handlers, which would
// run it after the application and the database it needs, in an order nobody chose. A RunKept itself
// has nothing to destroy.
template <typename T> class RunKept {
public:
    explicit operator bool() const { return _object != nullptr; }
    T& operator*() const { return *_object; }
    T* operator->() const { return _object; }

    T& keep(std::unique_ptr<T> object) {
        T* const kept = object.release();
        _object = kept;
        runObjectEnds().push_back([this, kept] {
            _object = nullptr;
            delete kept;
        });
        return *kept;
    }

private:
    T* _object = nullptr;
};

// The application a benchmark runs in, made from main's arguments.
using ApplicationMaker = std::function<std::unique_ptr<QCoreApplication>(int&, char**)>;

// What the cases kept goes, then the database closes and the run's folder goes, before the
// application does.
inline void endRun() {
    endRunObjects();
    DatabaseService::instance().closeDatabase();
    removeRunFolder();
}

// The main of every benchmark executable. Benchmarks that draw (fonts, PDF pages) ask for a GUI
// application, and those that show screens give their widget application; both on the offscreen
// platform unless another is chosen. Whatever ends the run (the cases' end, a failure raised in
// them), what they kept and the run's folder go before the application; a fatal signal takes the
// folder (run_folder.h).
inline int runIn(int argc, char** argv, const ApplicationMaker& makeApplication) {
    // As the program does at start.
    IsoDateTime::keepLocalZoneLoaded();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    benchmark::Initialize(&argc, argv);
    const auto stopped = [](const char* why) {
        std::fflush(stdout);
        std::fprintf(stderr, "The run stopped: %s\n", why);
        endRun();
        return 1;
    };
    try {
        shop();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatios();
        std::fflush(stdout);
        benchmark::Shutdown();
        endRun();
    } catch (const std::exception& failure) {
        return stopped(failure.what());
    } catch (...) {
        return stopped("a failure of an unknown kind");
    }
    return 0;
}

inline int run(int argc, char** argv, bool drawing = false) {
    return runIn(argc, argv, [drawing](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        if (drawing) {
            return std::make_unique<QGuiApplication>(count, arguments);
        }
        return std::make_unique<QCoreApplication>(count, arguments);
    });
}

} // namespace bench
