// The products screen's work at 100,000 products, each case beside the same work done on the same
// file through the SQLite C API (statements prepared once, values read into plain C++ types):
//  - a search keystroke: the first letter (a pass over every product) and the letters typed after
//    it, against a LIKE over name, SKU and category;
//  - an edit with the list shown again: the product state's update, which patches its one row of the
//    view, and the rows of the view on screen read again, against an UPDATE and a re-read of the row;
//  - a new SKU, against the COUNT(*) and the SKU lookup it needs;
//  - the load of the screen's opening (every product read and its search key made), against reading
//    every column of every row and making the same keys and lookups in plain C++.
#include "bench_support.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/memory_secure_store.h"
#include "core/security/secure_store.h"
#include "providers/product_provider.h"
#include "services/local_product_service.h"

#include <QCoroTask>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Offline, so that no case waits on a server.
class OfflineMonitor : public ConnectivityMonitor {
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    bool isConnected() const override { return false; }
};

// A word the synthetic shop's product names hold, typed one letter at a time.
const QString typedWord = QStringLiteral("kitchen king");
// The rows of the view on screen after an edit.
constexpr int visibleRows = 20;

ProductProvider& catalogue() {
    static bench::RunKept<ProductProvider> holder;
    if (!holder) {
        // Owned by the application.
        ConnectivityMonitor::setInstance(new OfflineMonitor);
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        holder.keep(std::make_unique<ProductProvider>(nullptr)).init();
        QCoro::waitFor(holder->loadProducts());
    }
    return *holder;
}

const char* const rawLikeSql = "SELECT id FROM products WHERE name LIKE ?1 OR sku LIKE ?1 OR category LIKE ?1";

std::vector<int64_t> rawLike(bench::RawStatement& query, const std::string& text) {
    const std::string pattern = "%" + text + "%";
    query.reset();
    query.bind(1, pattern);
    std::vector<int64_t> ids;
    while (query.step()) {
        ids.push_back(query.integer(0));
    }
    return ids;
}

void firstKeystrokeStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    for (auto _ : state) {
        state.PauseTiming();
        products.setSearchQuery(QString());
        state.ResumeTiming();
        products.setSearchQuery(typedWord.left(1));
        benchmark::DoNotOptimize(products.filteredCount());
    }
    state.counters["rows"] = products.filteredCount();
}

void firstKeystrokeRaw(benchmark::State& state) {
    catalogue();
    bench::RawStatement query(rawLikeSql);
    bench::queryFirstLetter(state, typedWord, [&query](const std::string& letter) { return rawLike(query, letter); });
}

void typingStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    bench::typeLetterByLetter(state, typedWord, [&products](const QString& text) {
        products.setSearchQuery(text);
        return products.filteredCount();
    });
}

void typingRaw(benchmark::State& state) {
    catalogue();
    bench::RawStatement query(rawLikeSql);
    bench::queryEachPrefix(state, typedWord, [&query](const std::string& prefix) { return rawLike(query, prefix); });
}

void editShownStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    products.setSearchQuery(QString());
    const int row = products.filteredCount() / 2;
    Product product = products.filteredAt(row);
    for (auto _ : state) {
        product.quantity += 1;
        const bool saved = QCoro::waitFor(products.updateProduct(product));
        // What the table paints again: the rows on screen around the edited one.
        qint64 shown = 0;
        for (int r = row; r < row + visibleRows && r < products.filteredCount(); ++r) {
            shown += products.filteredAt(r).quantity;
        }
        benchmark::DoNotOptimize(saved);
        benchmark::DoNotOptimize(shown);
    }
}

void editShownRaw(benchmark::State& state) {
    ProductProvider& products = catalogue();
    const qint64 id = *products.filteredAt(products.filteredCount() / 2).id;
    bench::RawStatement update("UPDATE products SET quantity = quantity + 1, isSynced = 0 WHERE id = ?");
    bench::RawStatement reread(std::string(bench::rawProductColumns) + " WHERE id = ?");
    for (auto _ : state) {
        update.reset();
        update.bind(1, static_cast<int64_t>(id));
        update.step();
        reread.reset();
        reread.bind(1, static_cast<int64_t>(id));
        bench::RawProductRow row;
        if (reread.step()) {
            row = bench::rawProductRow(reread);
        }
        benchmark::DoNotOptimize(row);
    }
}

void generateSkuStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    for (auto _ : state) {
        const QString sku = products.generateSku(QStringLiteral("Green Tea"));
        benchmark::DoNotOptimize(sku);
    }
}

void generateSkuRaw(benchmark::State& state) {
    catalogue();
    bench::RawStatement count("SELECT COUNT(*) FROM products");
    bench::RawStatement exists("SELECT 1 FROM products WHERE sku = ? LIMIT 1");
    for (auto _ : state) {
        count.reset();
        count.step();
        const int64_t stored = count.integer(0);
        std::string sku = "PRD-GRE-" + std::to_string(stored + 1);
        exists.reset();
        exists.bind(1, sku);
        const bool taken = exists.step();
        benchmark::DoNotOptimize(taken);
        benchmark::DoNotOptimize(sku);
    }
}

// With the longest time the interface thread was held by a load (the counter, in milliseconds; the
// read runs on the database reader's thread, and the goal is at most 16).
void loadStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest,
                           bench::longestInterfaceBlockMs([&products] { return products.loadProducts(); }));
        benchmark::DoNotOptimize(products.filteredCount());
    }
    state.counters["rows"] = static_cast<double>(products.allProducts().size());
    state.counters["longest_block_ms"] = longest;
}

void loadRaw(benchmark::State& state) {
    catalogue();
    bench::readEveryProductIndexed(state, bench::rawProductColumns);
}

} // namespace

BENCHMARK(firstKeystrokeStore)->Name("SearchFirstKeystroke/store")->Unit(benchmark::kMillisecond);
BENCHMARK(firstKeystrokeRaw)->Name("SearchFirstKeystroke/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(typingStore)->Name("SearchTyping/store")->Unit(benchmark::kMillisecond);
BENCHMARK(typingRaw)->Name("SearchTyping/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(editShownStore)->Name("EditShownAgain/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(editShownRaw)->Name("EditShownAgain/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(generateSkuStore)->Name("GenerateSku/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(generateSkuRaw)->Name("GenerateSku/raw")->Unit(benchmark::kMicrosecond);
// Both sides warmed up and run for the same time: a single cold iteration of a 100,000-row load
// measures the first touch of its memory more than the load.
// Timed by the clock on the wall: the store's load runs on the database reader's thread.
BENCHMARK(loadStore)
    ->Name("LoadProducts/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->MinTime(3);
BENCHMARK(loadRaw)
    ->Name("LoadProducts/raw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->MinTime(3);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
