// The products screen's work at 100,000 products, each case beside the same work done on the same
// file through the SQLite C API (statements prepared once, values read into plain C++ types):
//  - a first search: the word a person types before the search field's pause goes as one search
//    (the first over a freshly loaded list looks at every product, and runs on the database reader
//    when it looks at more than ProductSearch::nearbyLimit), timed until the view holds its matches,
//    against a LIKE over name, SKU and category;
//  - the letters typed after it, each narrowing the last search, the same way;
//  - an edit with the list shown again: the product state's update, which patches its one row of the
//    view, and the rows of the view on screen read again, against an UPDATE and a re-read of the row;
//  - a new SKU, against the COUNT(*) and the SKU lookup it needs;
//  - the load of the screen's opening (every product read and its search key made), against reading
//    every column of every row and making the same keys and lookups in plain C++;
//  - ProductsListFirstSearch: the Products list in the program's window (offscreen, as the side
//    menu opens it, freshly loaded), a first word typed into its search as a person types it (a key,
//    the events of the window run, 100 ms, the next key), timed from the moment the field hands the
//    word on (after its pause) to the moment the table shows its matches, against the same search
//    made in plain C++ over the same names (lower-cased keys in one text, searched key by key). Its
//    counters: longestOwnMs, the most processor time the interface thread spent within one turn of
//    its loop while the word was typed and searched (goal: at most 16), longestTurnMs the longest
//    turn on the clock (a wait for a processor on a loaded machine included), matches the rows shown.
#include "bench_support.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/memory_secure_store.h"
#include "core/security/secure_store.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/search_field.h"
#include "providers/product_provider.h"
#include "services/local_product_service.h"
#include "shop_window.h"

#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// Its first word: typed within the search field's pause, it goes as one search.
const QString firstWord = typedWord.section(QLatin1Char(' '), 0, 0);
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

// Sets the search text and returns once the view holds its matches (a long search runs on the
// database reader).
void searchShown(ProductProvider& products, const QString& text) {
    products.setSearchQuery(text);
    while (products.isSearching()) {
        QEventLoop loop;
        QObject::connect(&products, &ProductProvider::changed, &loop, &QEventLoop::quit);
        if (products.isSearching()) {
            loop.exec();
        }
    }
}

void firstKeystrokeStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    for (auto _ : state) {
        state.PauseTiming();
        searchShown(products, QString());
        state.ResumeTiming();
        searchShown(products, firstWord);
        benchmark::DoNotOptimize(products.filteredCount());
    }
    state.counters["rows"] = products.filteredCount();
}

void firstKeystrokeRaw(benchmark::State& state) {
    catalogue();
    bench::RawStatement query(rawLikeSql);
    const std::string word = firstWord.toStdString();
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<int64_t> ids = rawLike(query, word);
        rows = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void typingStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    bench::typeLetterByLetter(state, typedWord, [&products](const QString& text) {
        searchShown(products, text);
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

// ---- The Products list in the window ----

// What a person does: each letter of the word typed into the field (a key pressed and released),
// the window's events run meanwhile, 100 ms, the next letter; then the wait until the view holds the
// matches of the whole word.
QCoro::Task<void> typeWordAsAPerson(QPointer<SearchField> field, ProductProvider* products, QString word) {
    for (const QChar letter : std::as_const(word)) {
        if (!field) {
            co_return;
        }
        QTest::keyClick(field.data(), letter.toLatin1());
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    QElapsedTimer waited;
    waited.start();
    while ((products->searchQuery() != word || products->isSearching()) && waited.elapsed() < 60000) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
}

void productsListFirstSearchStore(benchmark::State& state) {
    bench::ShopWindow shopWindow;
    ProductProvider& products = shopWindow.providers().product();
    bench::InterfaceBlocks typing;
    int matches = 0;
    for (auto _ : state) {
        // Afresh: to the hub (the list let go), the search emptied, and the list opened again.
        QCoro::waitFor(shopWindow.open(AppRoutes::reportsHub));
        searchShown(products, QString());
        QCoro::waitFor(shopWindow.open(AppRoutes::products));
        QWidget* screen = shopWindow.navigator().currentWidget();
        QPointer<SearchField> field =
            screen ? screen->findChild<SearchField*>(QStringLiteral("productSearch")) : nullptr;
        if (!field) {
            state.SkipWithError("The Products list shows no search field");
            break;
        }
        // The search begins when the field hands the word on, or, where the view is rebuilt within
        // that very signal (a search made where it is asked), when the view begins to be rebuilt.
        QElapsedTimer searching;
        double searchMs = 0;
        const auto begins = [&searching] {
            if (!searching.isValid()) {
                searching.start();
            }
        };
        const QMetaObject::Connection handedOn = QObject::connect(field, &SearchField::searchRequested, begins);
        const QMetaObject::Connection rebuilt =
            QObject::connect(&products, &ProductProvider::filteredAboutToReset, begins);
        const QMetaObject::Connection shown =
            QObject::connect(&products, &ProductProvider::filteredReset, [&searching, &searchMs, &products] {
                if (searching.isValid() && products.searchQuery() == firstWord && !products.isSearching()) {
                    searchMs = static_cast<double>(searching.nsecsElapsed()) / 1e6;
                }
            });
        const bench::InterfaceBlocks blocks = bench::interfaceBlocks(
            [field, &products] { return typeWordAsAPerson(field, &products, firstWord); });
        QObject::disconnect(handedOn);
        QObject::disconnect(rebuilt);
        QObject::disconnect(shown);
        typing.longestMs = std::max(typing.longestMs, blocks.longestMs);
        typing.longestOwnMs = std::max(typing.longestOwnMs, blocks.longestOwnMs);
        typing.slowTurns += blocks.slowTurns;
        matches = products.filteredCount();
        state.SetIterationTime(searchMs / 1e3);
    }
    state.counters["longestOwnMs"] = typing.longestOwnMs;
    state.counters["longestTurnMs"] = typing.longestMs;
    state.counters["slowTurns"] = static_cast<double>(typing.slowTurns);
    state.counters["matches"] = matches;
    QCoro::waitFor(shopWindow.open(AppRoutes::reportsHub));
    searchShown(products, QString());
}

// The same search in plain C++: each product's name, SKU and category lower-cased into one text (kept
// apart by a character nobody types), read once; each iteration looks for the word key by key.
void productsListFirstSearchRaw(benchmark::State& state) {
    bench::RawStatement all("SELECT name, sku, category FROM products ORDER BY id");
    std::string keys;
    std::vector<std::pair<std::size_t, std::size_t>> places;
    const auto lowered = [&keys](const std::string& text) {
        for (const char c : text) {
            keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    };
    while (all.step()) {
        const std::size_t start = keys.size();
        lowered(all.text(0));
        keys.push_back('\x1f');
        lowered(all.text(1));
        keys.push_back('\x1f');
        lowered(all.text(2));
        places.emplace_back(start, keys.size() - start);
    }
    const std::string word = firstWord.toStdString();
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<int> positions;
        const std::string_view text(keys);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (text.substr(places[i].first, places[i].second).find(word) != std::string_view::npos) {
                positions.push_back(static_cast<int>(i));
            }
        }
        found = positions.size();
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

} // namespace

// Timed by the clock on the wall: a long search runs on the database reader's thread.
BENCHMARK(firstKeystrokeStore)
    ->Name("SearchFirstKeystroke/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(firstKeystrokeRaw)->Name("SearchFirstKeystroke/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(typingStore)->Name("SearchTyping/store")->Unit(benchmark::kMillisecond)->UseRealTime();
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

// Each iteration opens the list afresh (100,000 products read): a few are enough.
BENCHMARK(productsListFirstSearchStore)
    ->Name("ProductsListFirstSearch/store")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(productsListFirstSearchRaw)->Name("ProductsListFirstSearch/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The Products list is a real screen: a widget application.
    return bench::runIn(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
