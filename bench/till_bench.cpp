// The till's work at 100,000 products and 1,000,000 orders, each case beside the same work done on
// the same file through the SQLite C API (statements prepared once, values read into plain C++ types):
//  - a search keystroke over the till's products (the first letter, and the letters typed after
//    it), against instr over the lower-cased name, SKU and category of the active products;
//  - a barcode search: the exact label lookup, and a part of a label's value typed (the exact lookup
//    misses, then the oldest label containing it, on the database reader), against the same
//    statements;
//  - a scan of a code that names no product (the exact label lookup, then the SKU), against the same
//    statement and a hash of the SKUs, and the interface thread's longest turn while such codes are
//    scanned and typed;
//  - a sale of five lines: the order row and the five stock decrements in one transaction, each
//    decrement in its savepoint, against the same statements;
//  - the till's product load (every active product read and its search key made), against reading
//    every column of the active rows and making the same keys and lookups in plain C++.
// And cases without a floor: from placing a five-line sale to the next scanned product in the
// cart, with the network up and the account server unreachable, what the sale queued on the interface
// thread included (its time must stay under 100 ms); and the till opening, first with a new till
// state and then again with the products of the first open in it, with the longest time the
// interface thread was held meanwhile (the counters, in milliseconds; the goal is at most 16), beside
// the same measure of an interface thread with nothing to do; and the longest of the sales placed
// while the till's products load.
#include "bench_support.h"
#include "core/shell/app_config.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/memory_secure_store.h"
#include "core/security/secure_store.h"
#include "core/security/token_store.h"
#include "providers/pos_provider.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "services/order_placement_service.h"
#include "services/order_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Online or not as the case needs; the server address points where nothing answers.
class TillBenchMonitor : public ConnectivityMonitor {
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    bool isConnected() const override { return online; }
    bool online = false;
};

TillBenchMonitor& tillMonitor() {
    static TillBenchMonitor* monitor = [] {
        auto* made = new TillBenchMonitor;
        ConnectivityMonitor::setInstance(made);
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        return made;
    }();
    return *monitor;
}

// A word the synthetic shop's product names hold, typed one letter at a time.
const QString tillTypedWord = QStringLiteral("kitchen king");

PosProvider& till() {
    static bench::RunKept<PosProvider> holder;
    if (!holder) {
        tillMonitor();
        QCoro::waitFor(holder.keep(std::make_unique<PosProvider>()).loadProducts());
    }
    return *holder;
}

const char* const rawTillInstrSql =
    "SELECT id FROM products WHERE status = 1 AND (instr(lower(name), ?1) > 0 OR instr(lower(sku), ?1) > 0 "
    "OR instr(lower(category), ?1) > 0)";

std::vector<int64_t> rawTillInstr(bench::RawStatement& query, const std::string& loweredText) {
    query.reset();
    query.bind(1, loweredText);
    std::vector<int64_t> ids;
    while (query.step()) {
        ids.push_back(query.integer(0));
    }
    return ids;
}

void tillFirstKeystrokeStore(benchmark::State& state) {
    PosProvider& pos = till();
    for (auto _ : state) {
        state.PauseTiming();
        // A text the first letter does not hold: the keystroke below looks at every product.
        QCoro::waitFor(pos.findProducts(QStringLiteral("q")));
        QCoro::waitFor(pos.findProducts(QString()));
        state.ResumeTiming();
        // A long search runs on the database reader: timed until the grid shows its matches.
        QCoro::waitFor(pos.findProducts(tillTypedWord.left(1)));
        benchmark::DoNotOptimize(pos.filteredCount());
    }
    state.counters["rows"] = pos.filteredCount();
    pos.searchProducts(QString());
}

void tillFirstKeystrokeRaw(benchmark::State& state) {
    till();
    bench::RawStatement query(rawTillInstrSql);
    bench::queryFirstLetter(state, tillTypedWord,
                            [&query](const std::string& letter) { return rawTillInstr(query, letter); });
}

void tillTypingStore(benchmark::State& state) {
    PosProvider& pos = till();
    bench::typeLetterByLetter(state, tillTypedWord, [&pos](const QString& text) {
        QCoro::waitFor(pos.findProducts(text));
        return pos.filteredCount();
    });
}

void tillTypingRaw(benchmark::State& state) {
    till();
    bench::RawStatement query(rawTillInstrSql);
    bench::queryEachPrefix(state, tillTypedWord,
                           [&query](const std::string& prefix) { return rawTillInstr(query, prefix); });
}

// Label values of random products, whole or their last eight digits.
std::vector<std::string> tillLabelTexts(bool whole) {
    std::vector<std::string> texts;
    for (const int number : bench::randomProductNumbers()) {
        const std::string value = DatasetBuilder::barcodeValueOf(number).toStdString();
        texts.push_back(whole ? value : value.substr(value.size() - 8));
    }
    return texts;
}

// The same as the program takes them.
std::vector<QString> tillLabelQTexts(bool whole) {
    std::vector<QString> texts;
    for (const std::string& text : tillLabelTexts(whole)) {
        texts.push_back(QString::fromStdString(text));
    }
    return texts;
}

void tillScanStore(benchmark::State& state, bool whole) {
    PosProvider& pos = till();
    const std::vector<QString> texts = tillLabelQTexts(whole);
    std::size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        QCoro::waitFor(pos.searchByBarcode(texts[next++ % texts.size()]));
        found += pos.filteredCount();
    }
    state.counters["found"] = found / static_cast<double>(std::max<std::size_t>(1, next));
    pos.searchProducts(QString());
}

void tillScanRaw(benchmark::State& state, bool whole) {
    till();
    const std::vector<std::string> texts = tillLabelTexts(whole);
    bench::RawStatement exact("SELECT productId FROM generated_barcodes WHERE barcodeValue = ? ORDER BY id LIMIT 1");
    bench::RawStatement part("SELECT productId FROM generated_barcodes WHERE instr(lower(barcodeValue), lower(?)) > 0 "
                             "ORDER BY id LIMIT 1");
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& text = texts[next++ % texts.size()];
        exact.reset();
        exact.bind(1, text);
        std::optional<int64_t> productId;
        if (exact.step()) {
            productId = exact.optionalInteger(0);
        } else {
            part.reset();
            part.bind(1, text);
            if (part.step()) {
                productId = part.optionalInteger(0);
            }
        }
        benchmark::DoNotOptimize(productId);
    }
}

void tillScanExactStore(benchmark::State& state) {
    tillScanStore(state, true);
}
void tillScanExactRaw(benchmark::State& state) {
    tillScanRaw(state, true);
}
void tillScanPartStore(benchmark::State& state) {
    tillScanStore(state, false);
}
void tillScanPartRaw(benchmark::State& state) {
    tillScanRaw(state, false);
}

// A scan of a code that names no product: a label read short (its last eight digits, which no label
// and no SKU is). The till looks for the label that is exactly the code (an index), then the product
// whose SKU it is (the till's lookup by SKU), and the grid shows nothing; the code is not searched for
// as a part of a label. The floor runs the same statement and looks the SKU up in a hash of the active
// products' SKUs, made before its loop as the till makes its own when the products load.
void tillScanUnknownStore(benchmark::State& state) {
    PosProvider& pos = till();
    const std::vector<QString> codes = tillLabelQTexts(false);
    std::size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        const std::optional<Product> product = pos.productForCode(codes[next++ % codes.size()]);
        pos.showProduct(product ? product->id : std::nullopt);
        found += pos.filteredCount();
    }
    state.counters["found"] = found;
    pos.searchProducts(QString());
}

void tillScanUnknownRaw(benchmark::State& state) {
    till();
    const std::vector<std::string> codes = tillLabelTexts(false);
    bench::RawStatement exact("SELECT productId FROM generated_barcodes WHERE barcodeValue = ? ORDER BY id LIMIT 1");
    std::unordered_map<std::string, int64_t> productOfSku;
    bench::RawStatement skus("SELECT id, sku FROM products WHERE status = 1");
    while (skus.step()) {
        productOfSku.emplace(skus.text(1), skus.integer(0));
    }
    std::vector<int64_t> shown;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& code = codes[next++ % codes.size()];
        exact.reset();
        exact.bind(1, code);
        std::optional<int64_t> productId;
        if (exact.step()) {
            productId = exact.optionalInteger(0);
        }
        if (!productId) {
            if (const auto sku = productOfSku.find(code); sku != productOfSku.end()) {
                productId = sku->second;
            }
        }
        shown.clear();
        if (productId) {
            shown.push_back(*productId);
        }
        benchmark::DoNotOptimize(shown.data());
    }
}

// Lets the interface thread's loop turn once before the next code comes (a scanner's keys do).
QCoro::Task<void> tillNextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(1);
    co_await qCoro(turn).waitForTimeout();
}

// Codes that name no product, one after another: scanned (taken as the till takes a scan), or typed
// into the search in barcode mode and searched for as parts of labels (on the database reader).
QCoro::Task<void> tillUnknownCodesOneByOne(PosProvider& pos, const std::vector<QString>& codes, bool typed) {
    for (const QString& code : codes) {
        if (typed) {
            co_await pos.searchByBarcode(code);
        } else {
            const std::optional<Product> product = pos.productForCode(code);
            pos.showProduct(product ? product->id : std::nullopt);
            co_await tillNextTurn();
        }
    }
}

// The interface thread while codes that name no product come: 50 scans, then 10 of the same codes
// typed and searched for as parts of labels. The counters are the longest time it went without a turn
// of its loop over the scans and over the typed searches, and the most of its own processor time in
// one of those turns (in milliseconds; the goal is at most 16).
void tillScanUnknownInterfaceBlock(benchmark::State& state) {
    PosProvider& pos = till();
    const std::vector<QString> codes = tillLabelQTexts(false);
    const std::vector<QString> scanned(codes.begin(), codes.begin() + 50);
    const std::vector<QString> typed(codes.begin() + 50, codes.begin() + 60);
    double scanBlock = 0;
    double scanOwn = 0;
    double typedBlock = 0;
    double typedOwn = 0;
    for (auto _ : state) {
        const bench::InterfaceBlocks scans =
            bench::interfaceBlocks([&pos, &scanned] { return tillUnknownCodesOneByOne(pos, scanned, false); });
        const bench::InterfaceBlocks searches =
            bench::interfaceBlocks([&pos, &typed] { return tillUnknownCodesOneByOne(pos, typed, true); });
        scanBlock = std::max(scanBlock, scans.longestMs);
        scanOwn = std::max(scanOwn, scans.longestOwnMs);
        typedBlock = std::max(typedBlock, searches.longestMs);
        typedOwn = std::max(typedOwn, searches.longestOwnMs);
    }
    state.counters["scan_block_ms"] = scanBlock;
    state.counters["scan_own_block_ms"] = scanOwn;
    state.counters["typed_part_block_ms"] = typedBlock;
    state.counters["typed_part_own_block_ms"] = typedOwn;
    pos.searchProducts(QString());
}

int tillSaleNumber = 0;
constexpr int saleLines = 5;

// The five products of the next sale, spread over the shop.
std::vector<int64_t> tillSaleProducts() {
    std::vector<int64_t> ids;
    const int products = bench::shop().size.products;
    for (int line = 0; line < saleLines; ++line) {
        ids.push_back(1 + (tillSaleNumber * 7919 + line * 104729) % products);
    }
    return ids;
}

OrderPlacementService::Sale tillSale() {
    ++tillSaleNumber;
    OrderPlacementService::Sale sale;
    Order& order = sale.order;
    order.userId = 1;
    order.orderNumber = QStringLiteral("TILL-%1").arg(tillSaleNumber, 8, 10, QLatin1Char('0'));
    order.customerName = QStringLiteral("Walk in Customer");
    for (const int64_t id : tillSaleProducts()) {
        order.items.append(OrderLine::fromJson(
            QJsonObject{{QStringLiteral("productId"), static_cast<qint64>(id)},
                        {QStringLiteral("productName"), QStringLiteral("Product %1").arg(id)},
                        {QStringLiteral("price"), 120.5},
                        {QStringLiteral("quantity"), 1},
                        {QStringLiteral("lineDiscount"), 0},
                        {QStringLiteral("total"), 120.5},
                        {QStringLiteral("type"), QStringLiteral("standard")}}));
        sale.stock.append({id, 1});
    }
    order.subtotal = Money::fromDouble(602.5);
    order.totalAmount = Money::fromDouble(602.5);
    order.cashReceived = Money::fromWhole(1000);
    order.changeAmount = Money::fromDouble(397.5);
    order.paymentMethod = QStringLiteral("Cash");
    order.status = QStringLiteral("completed");
    order.createdOn = QDateTime::currentDateTime();
    return sale;
}

void tillSaleStore(benchmark::State& state) {
    till();
    for (auto _ : state) {
        const OrderPlacementService::Sale sale = tillSale();
        benchmark::DoNotOptimize(OrderPlacementService::place(sale));
    }
}

void appendTillNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void tillSaleRaw(benchmark::State& state) {
    till();
    bench::RawStatement begin("BEGIN IMMEDIATE");
    bench::RawStatement commit("COMMIT");
    bench::RawStatement insert(
        "INSERT INTO orders (userId, orderNumber, customerName, items, subtotal, shipping, tax, discount, "
        "roundoff, totalAmount, cashReceived, changeAmount, paymentMethod, status, createdOn, isSynced) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?, ?, ?, 0)");
    bench::RawStatement savepoint("SAVEPOINT till_line");
    bench::RawStatement release("RELEASE till_line");
    bench::RawStatement decrease(
        "UPDATE products SET quantity = MAX(COALESCE(quantity, 0) - ?, 0), isSynced = 0 WHERE id = ?");
    for (auto _ : state) {
        ++tillSaleNumber;
        char number[32];
        std::snprintf(number, sizeof number, "TILL-%08d", tillSaleNumber);
        const std::string orderNumber = number;
        const std::vector<int64_t> products = tillSaleProducts();
        std::string items(1, '[');
        for (const int64_t id : products) {
            if (items.size() > 1) {
                items += ',';
            }
            items += "{\"lineDiscount\":0,\"price\":";
            appendTillNumber(items, 120.5);
            items += ",\"productId\":" + std::to_string(id) + ",\"productName\":\"Product " + std::to_string(id) +
                     "\",\"quantity\":1,\"total\":";
            appendTillNumber(items, 120.5);
            items += ",\"type\":\"standard\"}";
        }
        items += ']';
        const std::string createdOn = bench::plainNow();
        const std::string customer = "Walk in Customer";
        const std::string method = "Cash";
        const std::string status = "completed";

        begin.step();
        begin.reset();
        insert.bind(1, int64_t{1});
        insert.bind(2, orderNumber);
        insert.bind(3, customer);
        insert.bind(4, items);
        insert.bind(5, 602.5);
        insert.bind(6, 602.5);
        insert.bind(7, 1000.0);
        insert.bind(8, 397.5);
        insert.bind(9, method);
        insert.bind(10, status);
        insert.bind(11, createdOn);
        insert.step();
        insert.reset();
        for (const int64_t id : products) {
            savepoint.step();
            savepoint.reset();
            decrease.bind(1, int64_t{1});
            decrease.bind(2, id);
            decrease.step();
            decrease.reset();
            release.step();
            release.reset();
        }
        commit.step();
        commit.reset();
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(DatabaseService::instance().database().getHandle()));
    }
}

// Every column of a product, as the till holds it.
void tillLoadStore(benchmark::State& state) {
    PosProvider& pos = till();
    for (auto _ : state) {
        QCoro::waitFor(pos.loadProducts());
        benchmark::DoNotOptimize(pos.filteredCount());
    }
    state.counters["rows"] = static_cast<double>(pos.products().size());
}

void tillLoadRaw(benchmark::State& state) {
    till();
    bench::readEveryProductIndexed(state, std::string(bench::rawProductColumns) + " WHERE status = 1");
}

// The till opening: its product load, once on a till state that holds nothing yet and once more on
// the same state (the list of the first load is then replaced). The counters are the longest time
// the interface thread went without turning its event loop over every open, the same for each kind
// of open, and the median of the opens' longest blocks (what a machine busy with other work adds to
// a single open shows as the distance between the two).
void tillOpenInterfaceBlock(benchmark::State& state) {
    till();
    std::vector<double> firstOpens;
    std::vector<double> reopens;
    for (auto _ : state) {
        auto opened = std::make_unique<PosProvider>();
        firstOpens.push_back(bench::longestInterfaceBlockMs([&opened] { return opened->loadProducts(); }));
        reopens.push_back(bench::longestInterfaceBlockMs([&opened] { return opened->loadProducts(); }));
        benchmark::DoNotOptimize(opened->filteredCount());
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    std::vector<double> all = firstOpens;
    all.insert(all.end(), reopens.begin(), reopens.end());
    std::sort(all.begin(), all.end());
    state.counters["longest_block_ms"] = all.back();
    state.counters["median_block_ms"] = all[all.size() / 2];
    state.counters["first_open_block_ms"] = *std::max_element(firstOpens.begin(), firstOpens.end());
    state.counters["reopen_block_ms"] = *std::max_element(reopens.begin(), reopens.end());
}

// The time of one five-line sale placed on the interface thread, in milliseconds.
double tillTimedSale() {
    const OrderPlacementService::Sale sale = tillSale();
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(OrderPlacementService::place(sale));
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Five-line sales placed on the interface thread every 20 ms while the till's products load on the
// database reader's thread. The file keeps its rollback journal, so a sale's commit waits for the
// slice of products being read at that moment. The counters are the median, the 95th percentile and
// the longest of those sales, and the same of as many sales placed with nothing reading (in
// milliseconds; a sale's own time includes the disk's).
void tillSaleDuringLoad(benchmark::State& state) {
    PosProvider& pos = till();
    std::vector<double> duringLoad;
    std::vector<double> alone;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer pace;
        pace.setInterval(20);
        std::size_t placed = 0;
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            duringLoad.push_back(tillTimedSale());
            ++placed;
        });
        pace.start();
        bool loaded = false;
        QCoro::connect(pos.loadProducts(), &loop, [&loop, &loaded] {
            loaded = true;
            loop.quit();
        });
        if (!loaded) {
            loop.exec();
        }
        pace.stop();
        state.PauseTiming();
        for (std::size_t sale = 0; sale < placed; ++sale) {
            alone.push_back(tillTimedSale());
        }
        state.ResumeTiming();
    }
    const auto report = [&state](std::vector<double> times, const std::string& name) {
        if (times.empty()) {
            return;
        }
        std::sort(times.begin(), times.end());
        state.counters[name + "_median_ms"] = times[times.size() / 2];
        state.counters[name + "_p95_ms"] = times[times.size() * 95 / 100];
        state.counters[name + "_longest_ms"] = times.back();
    };
    report(duringLoad, "sale");
    report(alone, "alone");
    state.counters["sales"] = static_cast<double>(duringLoad.size());
}

// The heartbeat of the case above with nothing to do for as long as an open lasts: what the machine
// itself adds (the interface thread waiting for a processor), to read the counters above against.
QCoro::Task<void> tillIdleWait() {
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(600);
    co_await qCoro(wait).waitForTimeout();
}

void tillIdleInterfaceBlock(benchmark::State& state) {
    std::vector<double> idle;
    for (auto _ : state) {
        idle.push_back(bench::longestInterfaceBlockMs([] { return tillIdleWait(); }));
    }
    std::sort(idle.begin(), idle.end());
    state.counters["longest_block_ms"] = idle.back();
    state.counters["median_block_ms"] = idle[idle.size() / 2];
}

// Lets the background order push run for a moment (untimed): with nothing answering, its request
// fails at once and the orders stay unsent.
void tillLetThePushRun() {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

void tillNextScanReady(benchmark::State& state) {
    PosProvider& pos = till();
    AppConfig::instance().setServerUrl(QStringLiteral("http://127.0.0.1:9"));
    QCoro::waitFor(TokenStore::setToken(QStringLiteral("bench-token")));
    tillMonitor().online = true;
    std::vector<int64_t> products;
    std::vector<QString> scans;
    for (const int number : bench::randomProductNumbers()) {
        products.push_back(number);
        scans.push_back(DatasetBuilder::barcodeValueOf(number));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pos.searchProducts(QString());
        for (int line = 0; line < saleLines; ++line) {
            const std::optional<int> position = [&pos, &products, &next]() -> std::optional<int> {
                const int64_t id = products[next++ % products.size()];
                for (int row = 0; row < pos.filteredCount(); ++row) {
                    if (pos.filteredAt(row).id == id) {
                        return row;
                    }
                }
                return std::nullopt;
            }();
            if (position && pos.filteredAt(*position).quantity > 0) {
                pos.addToCart(pos.filteredAt(*position));
            }
        }
        state.ResumeTiming();
        const std::optional<Order> order = pos.placeOrder(1);
        // What the sale queued on the interface thread runs before the next key is taken.
        QCoreApplication::processEvents();
        // As the till takes a scan: the product of the whole label, shown alone and added.
        const std::optional<Product> scanned = pos.productForCode(scans[next++ % scans.size()]);
        pos.showProduct(scanned ? scanned->id : std::nullopt);
        if (scanned && scanned->quantity > 0) {
            pos.addToCart(*scanned);
        }
        benchmark::DoNotOptimize(order);
        state.PauseTiming();
        pos.clearCart();
        tillLetThePushRun();
        state.ResumeTiming();
    }
    tillMonitor().online = false;
    for (int round = 0; round < 400 && pos.isPushing(); ++round) {
        tillLetThePushRun();
    }
}

} // namespace

// Timed by the clock on the wall: a long search runs on the database reader's thread.
BENCHMARK(tillFirstKeystrokeStore)
    ->Name("TillFirstKeystroke/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(tillFirstKeystrokeRaw)->Name("TillFirstKeystroke/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(tillTypingStore)->Name("TillTyping/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tillTypingRaw)->Name("TillTyping/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(tillScanExactStore)->Name("TillScanExact/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(tillScanExactRaw)->Name("TillScanExact/raw")->Unit(benchmark::kMicrosecond);
// Timed by the clock on the wall: the store's search of a part runs on the database reader's thread.
BENCHMARK(tillScanPartStore)->Name("TillScanPart/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tillScanPartRaw)->Name("TillScanPart/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tillScanUnknownStore)->Name("TillScanUnknown/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(tillScanUnknownRaw)->Name("TillScanUnknown/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(tillScanUnknownInterfaceBlock)
    ->Name("TillScanUnknownInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(tillSaleStore)->Name("TillSaleFiveLines/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(tillSaleRaw)->Name("TillSaleFiveLines/raw")->Unit(benchmark::kMicrosecond);
// A warm-up first, then several runs each: the first run of a long case also pays for the growth of
// the allocator, whichever side comes first.
// Timed by the clock on the wall: the store's load runs on the database reader's thread.
BENCHMARK(tillLoadStore)
    ->Name("TillLoadProducts/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->MinTime(3);
BENCHMARK(tillLoadRaw)
    ->Name("TillLoadProducts/raw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->MinTime(3);
BENCHMARK(tillOpenInterfaceBlock)
    ->Name("TillOpenInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(tillSaleDuringLoad)
    ->Name("TillSaleDuringLoad")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(tillIdleInterfaceBlock)->Name("IdleInterfaceBlock")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(tillNextScanReady)->Name("TillNextScanReadyServerUnreachable")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
