// Barcode labels on a shop where every product has one: the products still without a label (the
// bulk generation's question), one product's latest label (the product edit screen), the load of
// every label (the print barcode screen), each beside the SQLite C API doing the same work with its
// statement prepared once; the label list's load on the database reader's thread beside the same
// floor, with the longest block of the interface thread while the list opens (goal: at most 16 ms);
// the label sheet of 1,000 cards, timed per page; and the labelling of 60,000 products that have no
// label (LabelUnlabelled), as the products screen's opening gives them after a large catalogue came
// without labels, beside its floor, with the interface thread's longest turn.
#include "bench_support.h"
#include "core/network/connectivity_monitor.h"
#include "models/product.h"
#include "providers/barcode_provider.h"
#include "services/label_sheet.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

sqlite3* handle() {
    return DatabaseService::instance().database().getHandle();
}

// A statement prepared once for the life of a case.
class Prepared {
public:
    explicit Prepared(const char* sql) { sqlite3_prepare_v2(handle(), sql, -1, &_statement, nullptr); }
    ~Prepared() { sqlite3_finalize(_statement); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    sqlite3_stmt* get() const { return _statement; }

private:
    sqlite3_stmt* _statement = nullptr;
};

// A label row as plain C++ values.
struct RawLabel {
    int64_t id = 0;
    int64_t serverId = 0;
    int64_t productId = 0;
    std::string productName, sku, barcodeValue, barcodeFormat;
    double price = 0;
    std::string companyName;
    int64_t sequenceNumber = 0, quantity = 0;
    std::string paperSize, generatedAt;
    int64_t isSynced = 0;
};

std::string textOf(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string();
}

RawLabel readRawLabel(sqlite3_stmt* statement) {
    RawLabel label;
    label.id = sqlite3_column_int64(statement, 0);
    label.serverId = sqlite3_column_int64(statement, 1);
    label.productId = sqlite3_column_int64(statement, 2);
    label.productName = textOf(statement, 3);
    label.sku = textOf(statement, 4);
    label.barcodeValue = textOf(statement, 5);
    label.barcodeFormat = textOf(statement, 6);
    label.price = sqlite3_column_double(statement, 7);
    label.companyName = textOf(statement, 8);
    label.sequenceNumber = sqlite3_column_int64(statement, 9);
    label.quantity = sqlite3_column_int64(statement, 10);
    label.paperSize = textOf(statement, 11);
    label.generatedAt = textOf(statement, 12);
    label.isSynced = sqlite3_column_int64(statement, 13);
    return label;
}

constexpr const char* labelColumns = "id, serverId, productId, productName, sku, barcodeValue, barcodeFormat, price, "
                                     "companyName, sequenceNumber, quantity, paperSize, generatedAt, isSynced";

int64_t randomProductId() {
    return 1 + static_cast<int64_t>(QRandomGenerator::global()->bounded(bench::shop().size.products));
}

// The bulk generation's first question (on the database reader in the program), which every opening
// of the products screen asks: the first piece of products without a label row, with what a label
// takes of each. On this shop every product has a label, so the whole table is looked through.
void unlabelledStore(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    for (auto _ : state) {
        QList<Product> missing =
            LocalBarcodeService::instance().readProductsWithoutLabel(db, 0, BarcodeProvider::labelPieceSize);
        benchmark::DoNotOptimize(missing);
    }
}

// An unlabelled product as the floor reads it.
struct RawUnlabelled {
    int64_t id = 0;
    std::string name, sku;
    double salePrice = 0;
};

// The floor's read of a piece of products without a label: at most a piece of them above the id, by id.
const char* const unlabelledPieceSql =
    "SELECT id, name, sku, salePrice FROM products WHERE id > ? AND NOT EXISTS "
    "(SELECT 1 FROM generated_barcodes b WHERE b.productId = products.id) "
    "ORDER BY id LIMIT ?";

std::vector<RawUnlabelled> readUnlabelledPiece(bench::RawStatement& read, int64_t after) {
    std::vector<RawUnlabelled> piece;
    read.reset();
    read.bind(1, after);
    read.bind(2, static_cast<int64_t>(BarcodeProvider::labelPieceSize));
    while (read.step()) {
        piece.push_back({read.integer(0), read.text(1), read.text(2), read.real(3)});
    }
    read.reset();
    return piece;
}

void unlabelledRaw(benchmark::State& state) {
    bench::RawStatement read(unlabelledPieceSql);
    for (auto _ : state) {
        std::vector<RawUnlabelled> missing = readUnlabelledPiece(read, 0);
        benchmark::DoNotOptimize(missing.data());
    }
}

void latestLabelStore(benchmark::State& state) {
    for (auto _ : state) {
        auto label = LocalBarcodeService::instance().getLatestBarcodeForProduct(randomProductId());
        benchmark::DoNotOptimize(label);
    }
}

void latestLabelRaw(benchmark::State& state) {
    const std::string sql = std::string("SELECT ") + labelColumns +
                            " FROM generated_barcodes WHERE productId = ? ORDER BY generatedAt DESC, id DESC LIMIT 1";
    Prepared query(sql.c_str());
    for (auto _ : state) {
        sqlite3_bind_int64(query.get(), 1, randomProductId());
        std::optional<RawLabel> label;
        if (sqlite3_step(query.get()) == SQLITE_ROW) {
            label = readRawLabel(query.get());
        }
        sqlite3_reset(query.get());
        benchmark::DoNotOptimize(label);
    }
}

void allLabelsStore(benchmark::State& state) {
    for (auto _ : state) {
        QList<GeneratedBarcode> labels = LocalBarcodeService::instance().getAllBarcodes();
        benchmark::DoNotOptimize(labels);
        state.counters["rows"] = static_cast<double>(labels.size());
    }
}

void allLabelsRaw(benchmark::State& state) {
    const std::string sql = std::string("SELECT ") + labelColumns + " FROM generated_barcodes ORDER BY generatedAt DESC";
    Prepared query(sql.c_str());
    for (auto _ : state) {
        std::vector<RawLabel> labels;
        while (sqlite3_step(query.get()) == SQLITE_ROW) {
            labels.push_back(readRawLabel(query.get()));
        }
        sqlite3_reset(query.get());
        benchmark::DoNotOptimize(labels);
        state.counters["rows"] = static_cast<double>(labels.size());
    }
}

QCoro::Task<void> loadLabelList(BarcodeProvider& holder) {
    co_await holder.loadBarcodesFromDB();
}

qsizetype labelRows(const BarcodeProvider& holder) {
    return holder.barcodes().size();
}

void labelListLoadStore(benchmark::State& state) {
    BarcodeProvider holder(nullptr);
    bench::listLoadThroughReader<BarcodeProvider>(state, holder, &loadLabelList, &labelRows);
}

void labelListInterfaceBlock(benchmark::State& state) {
    bench::listOpenInterfaceBlock<BarcodeProvider>(
        state, [] { return std::make_unique<BarcodeProvider>(nullptr); }, &loadLabelList, &labelRows);
}

// 1,000 cards on A4, three across, with company, name and price: milliseconds per page.
void sheetOfAThousandCards(benchmark::State& state) {
    const QList<GeneratedBarcode> all = LocalBarcodeService::instance().getAllBarcodes();
    const QList<GeneratedBarcode> rows = all.mid(0, 1000);
    const QString path = bench::inRunFolder(QStringLiteral("sheet.pdf"));
    int pages = 0;
    QElapsedTimer timer;
    qint64 elapsedNs = 0;
    for (auto _ : state) {
        timer.start();
        const LabelSheet::Outcome outcome = LabelSheet::write(rows, LabelSheetOptions(), path);
        elapsedNs += timer.nsecsElapsed();
        pages = outcome.pages;
        if (!outcome.failure.isEmpty()) {
            state.SkipWithError(qPrintable(outcome.failure));
            return;
        }
    }
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] =
        static_cast<double>(elapsedNs) / 1e6 / static_cast<double>(state.iterations()) / std::max(1, pages);
}

// --- labelling the products without a label --------------------------------------------------------

// How many products lose their labels before each run: the first 60,000 (all of a smaller shop's).
int productsToLabel() {
    return std::min(60000, bench::shop().size.products);
}

// The labels of the first productsToLabel() products taken away, untimed.
void takeLabelsAway(benchmark::State& state) {
    state.PauseTiming();
    SQLite::Database& db = DatabaseService::instance().database();
    SQLite::Statement remove(db, "DELETE FROM generated_barcodes WHERE productId <= ?");
    remove.bind(1, productsToLabel());
    remove.exec();
    state.ResumeTiming();
}

qint64 labelledOfTheFirst() {
    SQLite::Database& db = DatabaseService::instance().database();
    SQLite::Statement count(db,
                            "SELECT COUNT(DISTINCT productId) FROM generated_barcodes WHERE productId <= ?");
    count.bind(1, productsToLabel());
    count.executeStep();
    return count.getColumn(0).getInt64();
}

class LabelBenchOffline : public ConnectivityMonitor {
public:
    bool isConnected() const override { return false; }
};

QCoro::Task<void> labelTheUnlabelled(BarcodeProvider& holder, bool* labelled) {
    *labelled = co_await holder.generateForProductsBulk();
}

// The program's labelling, offline (the push finds no network): timed by the clock on the wall, the
// reads running on the database reader's thread. maxUiBlockMs is the interface thread's longest turn,
// longestOwnMs the most of its own processor time in one turn, labellingMb the resident memory the
// labelling reached above what the process held before it.
void labelUnlabelledStore(benchmark::State& state) {
    static LabelBenchOffline* offline = new LabelBenchOffline;
    ConnectivityMonitor::setInstance(offline);
    double longest = 0;
    double longestOwn = 0;
    double memory = 0;
    for (auto _ : state) {
        takeLabelsAway(state);
        state.PauseTiming();
        auto holder = std::make_unique<BarcodeProvider>(nullptr);
        bench::Resident::resetPeak();
        const double before = bench::Resident::read().nowMb;
        state.ResumeTiming();
        bool labelled = false;
        const bench::InterfaceBlocks blocks =
            bench::interfaceBlocks([&holder, &labelled] { return labelTheUnlabelled(*holder, &labelled); });
        state.PauseTiming();
        longest = std::max(longest, blocks.longestMs);
        longestOwn = std::max(longestOwn, blocks.longestOwnMs);
        memory = std::max(memory, bench::Resident::read().peakMb - before);
        const qint64 done = labelledOfTheFirst();
        holder.reset();
        state.ResumeTiming();
        if (!labelled || done != productsToLabel()) {
            state.SkipWithError("not every product was labelled");
            break;
        }
    }
    state.counters["labels"] = productsToLabel();
    state.counters["maxUiBlockMs"] = longest;
    state.counters["longestOwnMs"] = longestOwn;
    state.counters["labellingMb"] = memory;
}

// The floor: the products without a label read a piece at a time (id, name, SKU, sale price; by id),
// each piece's labels stored with one insert prepared once, a commit per piece.
void labelUnlabelledRaw(benchmark::State& state) {
    bench::RawStatement read(unlabelledPieceSql);
    bench::RawStatement insert(
        "INSERT INTO generated_barcodes (productId, productName, sku, barcodeValue, barcodeFormat, price, "
        "companyName, sequenceNumber, quantity, paperSize, generatedAt, isSynced) "
        "VALUES (?, ?, ?, ?, 'Code128', ?, 'Store', ?, 1, 'A4', ?, 0)");
    bench::RawStatement begin("BEGIN");
    bench::RawStatement commit("COMMIT");
    for (auto _ : state) {
        takeLabelsAway(state);
        for (int64_t after = 0;;) {
            const std::vector<RawUnlabelled> piece = readUnlabelledPiece(read, after);
            if (piece.empty()) {
                break;
            }
            begin.reset();
            begin.step();
            for (const RawUnlabelled& product : piece) {
                const std::string now = bench::plainNow();
                insert.reset();
                insert.bind(1, product.id);
                insert.bind(2, product.name);
                insert.bind(3, product.sku);
                insert.bind(4, product.sku);
                insert.bind(5, product.salePrice);
                insert.bind(6, static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()));
                insert.bind(7, now);
                insert.step();
            }
            insert.reset();
            commit.reset();
            commit.step();
            after = piece.back().id;
        }
    }
    state.counters["labels"] = productsToLabel();
}

} // namespace

BENCHMARK(unlabelledStore)->Name("ProductsWithoutLabel/store")->Unit(benchmark::kMillisecond);
BENCHMARK(unlabelledRaw)->Name("ProductsWithoutLabel/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(latestLabelStore)->Name("LatestLabelOfProduct/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(latestLabelRaw)->Name("LatestLabelOfProduct/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(allLabelsStore)->Name("AllLabels/store")->Unit(benchmark::kMillisecond);
BENCHMARK(allLabelsRaw)->Name("AllLabels/raw")->Unit(benchmark::kMillisecond);
// Timed by the clock on the wall: the store's load runs on the database reader's thread.
BENCHMARK(labelListLoadStore)->Name("LabelListLoad/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(allLabelsRaw)->Name("LabelListLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(labelListInterfaceBlock)
    ->Name("LabelListInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(labelUnlabelledStore)->Name("LabelUnlabelled/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(labelUnlabelledRaw)->Name("LabelUnlabelled/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sheetOfAThousandCards)->Name("LabelSheet1000Cards")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv, true);
}
