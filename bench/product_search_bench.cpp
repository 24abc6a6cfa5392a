// The products screen's work at 100,000 products, each case beside the same work done on the same
// file through the SQLite C API (statements prepared once, values read into plain C++ types):
//  - a search keystroke: the first letter (a pass over every product) and the letters typed after
//    it, against a LIKE over name, SKU and category;
//  - an edit with the list shown again: the product state's update, which patches its one row of the
//    view, and the rows of the view on screen read again, against an UPDATE and a re-read of the row;
//  - a new SKU, against the COUNT(*) and the SKU lookup it needs;
//  - the load of the screen's opening (every product read and its search key made), against reading
//    every row.
#include "bench_support.h"
#include "core/connectivity_monitor.h"
#include "core/memory_secure_store.h"
#include "core/secure_store.h"
#include "providers/product_provider.h"
#include "services/local_product_service.h"

#include <QCoroTask>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <sqlite3.h>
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

sqlite3* rawHandle() {
    return DatabaseService::instance().database().getHandle();
}

// A statement prepared once per case, before its timed loop.
class RawStatement {
public:
    explicit RawStatement(const char* sql) { sqlite3_prepare_v2(rawHandle(), sql, -1, &_statement, nullptr); }
    ~RawStatement() { sqlite3_finalize(_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    sqlite3_stmt* get() const {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
        return _statement;
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

ProductProvider& catalogue() {
    static std::unique_ptr<ProductProvider> holder;
    if (!holder) {
        static OfflineMonitor* monitor = new OfflineMonitor;
        ConnectivityMonitor::setInstance(monitor);
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        holder = std::make_unique<ProductProvider>(nullptr);
        holder->init();
        QCoro::waitFor(holder->loadProducts());
    }
    return *holder;
}

const char* const rawLikeSql = "SELECT id FROM products WHERE name LIKE ?1 OR sku LIKE ?1 OR category LIKE ?1";

std::vector<qint64> rawLike(const RawStatement& query, const std::string& text) {
    sqlite3_stmt* statement = query.get();
    const std::string pattern = "%" + text + "%";
    sqlite3_bind_text(statement, 1, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    std::vector<qint64> ids;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int64(statement, 0));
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
    const std::string text = typedWord.left(1).toStdString();
    const RawStatement query(rawLikeSql);
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<qint64> ids = rawLike(query, text);
        rows = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void typingStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    int length = 1;
    for (auto _ : state) {
        if (++length > typedWord.size()) {
            state.PauseTiming();
            products.setSearchQuery(typedWord.left(1));
            length = 2;
            state.ResumeTiming();
        }
        products.setSearchQuery(typedWord.left(length));
        benchmark::DoNotOptimize(products.filteredCount());
    }
    products.setSearchQuery(QString());
}

void typingRaw(benchmark::State& state) {
    catalogue();
    std::vector<std::string> prefixes;
    for (int length = 2; length <= typedWord.size(); ++length) {
        prefixes.push_back(typedWord.left(length).toStdString());
    }
    const RawStatement query(rawLikeSql);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<qint64> ids = rawLike(query, prefixes[next]);
        next = (next + 1) % prefixes.size();
        benchmark::DoNotOptimize(ids.data());
    }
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
    const RawStatement update("UPDATE products SET quantity = quantity + 1, isSynced = 0 WHERE id = ?");
    const RawStatement reread(
        "SELECT id, serverId, name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, "
        "createdBy, description, discountValue, quantityAlert, productType, status, imagePath, createdOn, isSynced "
        "FROM products WHERE id = ?");
    struct RawRow {
        qint64 id, serverId, quantity, quantityAlert, status, isSynced;
        std::string name, sku, category, brand, unit, createdBy, description, productType, imagePath, createdOn;
        double purchasePrice, salePrice, margin, discountValue;
    };
    auto text = [](sqlite3_stmt* s, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return value != nullptr ? std::string(value) : std::string();
    };
    for (auto _ : state) {
        sqlite3_stmt* write = update.get();
        sqlite3_bind_int64(write, 1, id);
        sqlite3_step(write);
        sqlite3_stmt* read = reread.get();
        sqlite3_bind_int64(read, 1, id);
        RawRow row{};
        if (sqlite3_step(read) == SQLITE_ROW) {
            row.id = sqlite3_column_int64(read, 0);
            row.serverId = sqlite3_column_int64(read, 1);
            row.name = text(read, 2);
            row.sku = text(read, 3);
            row.category = text(read, 4);
            row.brand = text(read, 5);
            row.purchasePrice = sqlite3_column_double(read, 6);
            row.salePrice = sqlite3_column_double(read, 7);
            row.margin = sqlite3_column_double(read, 8);
            row.unit = text(read, 9);
            row.quantity = sqlite3_column_int64(read, 10);
            row.createdBy = text(read, 11);
            row.description = text(read, 12);
            row.discountValue = sqlite3_column_double(read, 13);
            row.quantityAlert = sqlite3_column_int64(read, 14);
            row.productType = text(read, 15);
            row.status = sqlite3_column_int64(read, 16);
            row.imagePath = text(read, 17);
            row.createdOn = text(read, 18);
            row.isSynced = sqlite3_column_int64(read, 19);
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
    const RawStatement count("SELECT COUNT(*) FROM products");
    const RawStatement exists("SELECT 1 FROM products WHERE sku = ? LIMIT 1");
    for (auto _ : state) {
        sqlite3_stmt* counting = count.get();
        sqlite3_step(counting);
        const qint64 stored = sqlite3_column_int64(counting, 0);
        std::string sku = "PRD-GRE-" + std::to_string(stored + 1);
        sqlite3_stmt* lookup = exists.get();
        sqlite3_bind_text(lookup, 1, sku.c_str(), static_cast<int>(sku.size()), SQLITE_STATIC);
        const bool taken = sqlite3_step(lookup) == SQLITE_ROW;
        benchmark::DoNotOptimize(taken);
        benchmark::DoNotOptimize(sku);
    }
}

void loadStore(benchmark::State& state) {
    ProductProvider& products = catalogue();
    for (auto _ : state) {
        QCoro::waitFor(products.loadProducts());
        benchmark::DoNotOptimize(products.filteredCount());
    }
    state.counters["rows"] = static_cast<double>(products.allProducts().size());
}

void loadRaw(benchmark::State& state) {
    catalogue();
    const RawStatement all("SELECT id, name, sku, category, brand, salePrice, quantity, isSynced, imagePath "
                           "FROM products");
    struct ListedRow {
        qint64 id, quantity, isSynced;
        std::string name, sku, category, brand, imagePath;
        double salePrice;
    };
    auto text = [](sqlite3_stmt* s, int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return value != nullptr ? std::string(value) : std::string();
    };
    for (auto _ : state) {
        sqlite3_stmt* read = all.get();
        std::vector<ListedRow> rows;
        rows.reserve(100000);
        while (sqlite3_step(read) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int64(read, 0), sqlite3_column_int64(read, 6), sqlite3_column_int64(read, 7),
                            text(read, 1), text(read, 2), text(read, 3), text(read, 4), text(read, 8),
                            sqlite3_column_double(read, 5)});
        }
        benchmark::DoNotOptimize(rows.data());
    }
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
BENCHMARK(loadStore)->Name("LoadProducts/store")->Unit(benchmark::kMillisecond);
BENCHMARK(loadRaw)->Name("LoadProducts/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
