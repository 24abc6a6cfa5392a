// The catalogue's lists and CSV files: the low-stock load, the product export, an import of 10,000
// products and one of 1,000 purchase lines, each beside the same work done with the SQLite C API on
// the same file (statements prepared once, values read into plain C++ types).
#include "bench_support.h"
#include "services/csv_exporter.h"
#include "services/csv_import_service.h"
#include "providers/low_stock_provider.h"
#include "services/local_product_service.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The raw cases work on DatabaseService's own connection, which is only borrowed here and must not
// be closed. That sqlite3_last_insert_rowid and BEGIN/COMMIT act on the right connection depends
// on all of them asking for the handle here.
sqlite3* handle() {
    return DatabaseService::instance().database().getHandle();
}

// Ends the process on failure, so a case cannot go on to time work that did not happen. The
// message belongs to SQLite and goes back through sqlite3_free.
void exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message);
        sqlite3_free(message);
        std::abort();
    }
}

// A statement prepared once for the whole case.
class Prepared {
public:
    // The -1 makes SQLite read up to the terminating zero. It keeps its own copy of what it needs,
    // so the text may be a temporary, as it is for the SKU query in productImportRaw.
    explicit Prepared(const char* sql) {
        if (sqlite3_prepare_v2(handle(), sql, -1, &_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(handle()));
            std::abort();
        }
    }
    ~Prepared() { sqlite3_finalize(_statement); }
    // A copy would finalize the same statement a second time from its own destructor, so copying
    // is ruled out.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    sqlite3_stmt* get() const { return _statement; }
    // Must follow every run of a statement that will run again: the reset ends the current run and
    // lets new values be bound, and clearing sets the parameters to NULL. Clearing also lets go of
    // pointers bound with SQLITE_STATIC, whose strings may be gone by the next run.
    void done() const {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

std::string text(sqlite3_stmt* statement, int column) {
    // The text is asked for before its length, because sqlite3_column_bytes then counts the bytes
    // of this UTF-8 form. A NULL column gives a null pointer and becomes an empty string; where
    // NULL must stay apart from empty, optionalText is used.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(statement, column));
}

std::optional<std::string> optionalText(sqlite3_stmt* statement, int column) {
    // The type is asked before the value is read, since SQLite leaves the type undefined once a
    // read has converted the column.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return text(statement, column);
}

std::optional<double> optionalReal(sqlite3_stmt* statement, int column) {
    // sqlite3_column_double gives 0.0 for NULL, so without this test a missing margin or discount
    // would look like a real zero.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_double(statement, column);
}

// A products row in plain C++ types, read by position from "SELECT *".
struct PlainProduct {
    long long id = 0;
    std::optional<long long> serverId;
    std::string name, sku, category, brand;
    double purchasePrice = 0, salePrice = 0;
    std::optional<double> margin;
    std::string unit;
    long long quantity = 0;
    std::string createdBy;
    std::optional<std::string> description;
    std::optional<double> discountValue;
    long long quantityAlert = 0;
    std::string productType;
    long long status = 0;
    std::optional<std::string> imagePath;
    std::string createdOn;
    long long isSynced = 0;
};

// Depends on the column order of the products table, positions 0 to 19. SQLite converts a value to
// the type asked for instead of failing, so a column moved or inserted in the table would put
// wrong values in these fields without an error.
PlainProduct readPlain(sqlite3_stmt* row) {
    PlainProduct product;
    product.id = sqlite3_column_int64(row, 0);
    if (sqlite3_column_type(row, 1) != SQLITE_NULL) {
        product.serverId = sqlite3_column_int64(row, 1);
    }
    product.name = text(row, 2);
    product.sku = text(row, 3);
    product.category = text(row, 4);
    product.brand = text(row, 5);
    product.purchasePrice = sqlite3_column_double(row, 6);
    product.salePrice = sqlite3_column_double(row, 7);
    product.margin = optionalReal(row, 8);
    product.unit = text(row, 9);
    product.quantity = sqlite3_column_int64(row, 10);
    product.createdBy = text(row, 11);
    product.description = optionalText(row, 12);
    product.discountValue = optionalReal(row, 13);
    product.quantityAlert = sqlite3_column_int64(row, 14);
    product.productType = text(row, 15);
    product.status = sqlite3_column_int64(row, 16);
    product.imagePath = optionalText(row, 17);
    product.createdOn = text(row, 18);
    product.isSynced = sqlite3_column_int64(row, 19);
    return product;
}

// Steps until the result is something other than a row, then makes the query ready again, so the
// same statement can serve the next pass of the benchmark loop.
std::vector<PlainProduct> readAllPlain(const Prepared& query) {
    std::vector<PlainProduct> products;
    while (sqlite3_step(query.get()) == SQLITE_ROW) {
        products.push_back(readPlain(query.get()));
    }
    query.done();
    return products;
}

// Works byte by byte on its own copy, so the caller's string is untouched. Both sides of a lookup
// must go through it: the purchase import lowers the names and SKUs it stores as keys as well as
// those it searches for.
std::string lowered(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

// Where the cases write their files: the folder of the run, which goes with it.
QDir workFolder() {
    return QDir(bench::runFolder());
}

// --- low stock ---------------------------------------------------------------------------------

QCoro::Task<void> ignoreOutcome(QCoro::Task<bool> load) {
    // The task is taken by value, so this coroutine's frame owns it until the load has finished.
    // The bool is dropped because the block measurement is handed a Task<void>.
    co_await std::move(load);
}

// With the longest time the interface thread was held by a load (the counter, in milliseconds; the
// read runs on the database reader's thread, and the goal is at most 16).
void lowStockStore(benchmark::State& state) {
    LowStockProvider provider;
    // Done once before the loop, so its cost is not part of the timed load.
    provider.init();
    double longest = 0;
    for (auto _ : state) {
        // Keeps the worst pass, not an average: a single long hold in one pass must show in the
        // counter.
        longest = std::max(longest, bench::longestInterfaceBlockMs([&provider]() -> QCoro::Task<void> {
                               // This lambda has no co_await and so is no coroutine itself; it
                               // only returns the task made by ignoreOutcome. The captured
                               // reference is used at once, while provider is in scope.
                               return ignoreOutcome(provider.loadProducts());
                           }));
        benchmark::DoNotOptimize(provider.filteredProducts());
        state.counters["rows"] =
            static_cast<double>(provider.lowProducts().size() + provider.outProducts().size());
    }
    state.counters["longest_block_ms"] = longest;
}

void lowStockRaw(benchmark::State& state) {
    // The two conditions do not overlap. With an alert level of 5, a quantity of 3 is low, a
    // quantity of 0 goes to the second query only, and a quantity of 6 is in neither.
    const Prepared low("SELECT * FROM products WHERE quantity <= quantityAlert AND quantity > 0");
    const Prepared out("SELECT * FROM products WHERE quantity = 0");
    // Gives each category once, in the order in which it first appears in the table, which
    // DISTINCT alone would not promise.
    const Prepared categories("SELECT category FROM products GROUP BY category ORDER BY MIN(rowid)");
    for (auto _ : state) {
        std::vector<PlainProduct> lowRows = readAllPlain(low);
        std::vector<PlainProduct> outRows = readAllPlain(out);
        std::vector<std::string> names;
        while (sqlite3_step(categories.get()) == SQLITE_ROW) {
            names.push_back(text(categories.get(), 0));
        }
        categories.done();
        // Nothing else uses these lists as a whole, so the compiler is told to treat them as used
        // and keep the work that built them.
        benchmark::DoNotOptimize(lowRows);
        benchmark::DoNotOptimize(outRows);
        benchmark::DoNotOptimize(names);
        state.counters["rows"] = static_cast<double>(lowRows.size() + outRows.size());
    }
}

// --- export ----------------------------------------------------------------------------------

// The same field rule in plain C++.
bool plainNumber(const std::string& value) {
    double parsed = 0;
    const char* begin = value.data();
    // std::from_chars takes a leading minus but not a leading plus, so the plus is stepped over:
    // "+5" is read as "5".
    if (!value.empty() && value.front() == '+') {
        ++begin;
    }
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), parsed);
    // The whole value has to be consumed. "-5" passes, while "-5kg" stops at the k and fails; an
    // empty value fails too, since from_chars finds no number in it.
    return error == std::errc() && end == value.data() + value.size();
}

void appendField(std::string& out, const std::string& value) {
    // A value that starts like a spreadsheet formula gets an apostrophe in front so that it is
    // shown as text, unless it is simply a number. "=1+2" becomes '=1+2, while "-5" stays as it
    // is.
    const bool formula = !value.empty() && std::string("=+-@\t\r").find(value.front()) != std::string::npos &&
                         !plainNumber(value);
    const bool quoted = value.find_first_of(",\n\"") != std::string::npos;
    if (quoted) {
        out += '"';
    }
    // The apostrophe is part of the cell's content, so it goes after the opening quote.
    if (formula) {
        out += '\'';
    }
    for (const char c : value) {
        // A quote inside a value is written twice, as CSV asks. Such a value has also set quoted
        // above, so doubled quotes occur only within a quoted field: a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    if (quoted) {
        out += '"';
    }
}

// Writes the shortest digits that read back as the same double; 32 bytes are enough for the
// longest of these. A whole number gets ".0", so 150 is written as 150.0 and 12.5 stays 12.5. A
// result with an exponent is left alone, since ".0" after it would not be a number.
void appendDecimal(std::string& out, double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string written(buffer, end);
    if (written.find_first_of(".e") == std::string::npos) {
        written += ".0";
    }
    out += written;
}

void exportStore(benchmark::State& state) {
    // Read once before the loop, so that only the writing of the file is timed; exportRaw does the
    // same with its own rows.
    const QList<Product> products = LocalProductService::instance().getAllProducts();
    const QString profile = workFolder().filePath(QStringLiteral("profile"));
    // The folder is made first, then the profile variable is pointed at its parent inside the
    // run's folder. The variable is not put back, so it stays changed for the rest of the process,
    // later cases included.
    QDir().mkpath(profile + QStringLiteral("/Downloads"));
    qputenv("USERPROFILE", profile.toUtf8());
    for (auto _ : state) {
        if (!CSVExporter::exportProductsToCSV(products)) {
            state.SkipWithError("the export failed");
            // SkipWithError only marks the case as failed; the loop has to be left by hand.
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(products.size());
}

void exportRaw(benchmark::State& state) {
    const Prepared all("SELECT * FROM products");
    const std::vector<PlainProduct> products = readAllPlain(all);
    const std::string path = workFolder().filePath(QStringLiteral("raw_export.csv")).toStdString();
    for (auto _ : state) {
        std::string out = "SKU,Product Name,Category,Brand,Sale Price,Purchase Price,Quantity,Description\n";
        // Room for about 120 bytes a row, set aside at once to save repeated growth. It is an
        // estimate and no limit: longer rows make the string grow as usual.
        out.reserve(products.size() * 120);
        for (const PlainProduct& product : products) {
            appendField(out, product.sku);
            out += ',';
            appendField(out, product.name);
            out += ',';
            appendField(out, product.category);
            out += ',';
            appendField(out, product.brand);
            out += ',';
            appendDecimal(out, product.salePrice);
            out += ',';
            appendDecimal(out, product.purchasePrice);
            out += ',';
            // The quantity is an integer and is written without the ".0" that appendDecimal gives
            // whole prices.
            out += std::to_string(product.quantity);
            out += ',';
            appendField(out, product.description.value_or(std::string()));
            out += '\n';
        }
        // Binary mode keeps '\n' as one byte on Windows too, and "w" empties the file, so each
        // pass writes the same bytes afresh.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
    }
    state.counters["rows"] = static_cast<double>(products.size());
}

// --- product import ----------------------------------------------------------------------------

constexpr int importedProducts = 10000;

// Builds the same rows on every call, with values that follow from n. The "IMP-" prefix matters
// beyond this function, because removeImportedProducts finds the rows by it.
std::vector<PlainProduct> importRows() {
    std::vector<PlainProduct> rows;
    for (int n = 1; n <= importedProducts; ++n) {
        PlainProduct product;
        product.name = "Imported product " + std::to_string(n);
        product.sku = "IMP-" + std::to_string(n);
        product.category = "Imported";
        product.brand = "Bench";
        // Both prices move together, so the margin is 50 throughout: n = 1 gives 101 and 151, n =
        // 49 gives 149 and 199, and n = 50 starts again at 100 and 150.
        product.purchasePrice = 100 + n % 50;
        product.salePrice = 150 + n % 50;
        product.margin = product.salePrice - product.purchasePrice;
        product.unit = "Pc";
        // Runs from 0 to 39, so every fortieth product comes in with no stock.
        product.quantity = n % 40;
        product.createdBy = "admin";
        product.description = "";
        product.discountValue = 0;
        product.quantityAlert = 5;
        product.productType = "product";
        product.status = 1;
        product.createdOn = "2026-12-14T10:00:00.000";
        rows.push_back(product);
    }
    return rows;
}

QString importFile() {
    // Doubles as the mark that the file exists: the first call writes it and later calls return
    // the path, so both import cases read the same file. They call this before their loops, which
    // keeps the writing out of the timing.
    static QString path;
    if (path.isEmpty()) {
        path = workFolder().filePath(QStringLiteral("products.csv"));
        QByteArray bytes("name,sku,category,brand,purchaseprice,saleprice,quantity,quantityalert\n");
        for (const PlainProduct& product : importRows()) {
            // The first line comes out as "Imported product 1,IMP-1,Imported,Bench,101,151,1,5".
            // The generated values hold no comma or quote, so no quoting is needed. The prices are
            // whole, and the cast to int avoids the six decimals std::to_string gives a double.
            bytes += QByteArray::fromStdString(
                product.name + ',' + product.sku + ',' + product.category + ',' + product.brand + ',' +
                std::to_string(int(product.purchasePrice)) + ',' + std::to_string(int(product.salePrice)) +
                ',' + std::to_string(product.quantity) + ",5\n");
        }
        // Closed by its destructor at the end of this block, so the bytes are written out before
        // the path is returned.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return path;
}

// Has to run after each pass: with the rows still in the table, the next raw pass would find every
// SKU taken and insert nothing. The clock is stopped meanwhile, so the deletion does not count.
void removeImportedProducts(benchmark::State& state) {
    state.PauseTiming();
    exec("DELETE FROM products WHERE sku LIKE 'IMP-%'");
    state.ResumeTiming();
}

// The longest stretch the interface thread went without serving its events while a task ran: a
// 1 ms timer notes the time between its turns.
class LongestHold {
public:
    LongestHold() {
        // Qt's default coarse timer may shift its turns to save wake-ups, which would blur gaps of
        // a few milliseconds.
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        // The timer gets its turn only when the thread serves events, so the time since the last
        // turn is how long it was kept from them. Turns at 1, 2 and 32 ms give a longest gap of 30
        // ms. The interval itself is included, so an idle thread still shows about 1 ms.
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            _longest = std::max(_longest, _sinceLastTurn.nsecsElapsed());
            _sinceLastTurn.restart();
        });
        _sinceLastTurn.start();
        _timer.start();
    }
    // Also counts the stretch still open since the last turn; otherwise a hold at the very end of
    // the task, with no turn after it, would be missed.
    double milliseconds() {
        _longest = std::max(_longest, _sinceLastTurn.nsecsElapsed());
        return static_cast<double>(_longest) / 1e6;
    }

private:
    QTimer _timer;
    QElapsedTimer _sinceLastTurn;
    qint64 _longest = 0;
};

// The import as the program runs it: the file read on a worker thread, the rows stored in batches
// with the interface served between them. "hold_ms" is the longest the interface thread waited.
void productImportStore(benchmark::State& state) {
    const QString path = importFile();
    double longestHold = 0;
    for (auto _ : state) {
        CsvImportService& importer = CsvImportService::instance();
        // Made anew in each pass right before the import, so that the deletion of the previous
        // pass's rows is not taken for a hold.
        LongestHold hold;
        // waitFor runs an event loop until the task is finished, and this is what gives the timer
        // in hold its turns.
        const CsvImportResult result = QCoro::waitFor(importer.importProductFile(path));
        longestHold = std::max(longestHold, hold.milliseconds());
        if (result.success != importedProducts) {
            state.SkipWithError("not every product was stored");
            break;
        }
        removeImportedProducts(state);
    }
    state.counters["hold_ms"] = longestHold;
}

// The floor's reading of the import file: the whole file read, split into lines and cells, each
// header name found once and every row read into a plain product with the same defaults as the
// import's (numbers with from_chars).
std::vector<PlainProduct> readImportFile(const std::string& path, const std::string& readAt) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t read = 0;
        while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // Only the bytes really read are added, as the last chunk is usually shorter than the
            // buffer.
            bytes.append(chunk, read);
        }
        std::fclose(file);
    }
    // The cells are views into bytes, which therefore must not change from here on. The products
    // take copies as std::string, so the returned rows do not depend on it.
    std::vector<std::vector<std::string_view>> rows;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        // A last line without a newline ends at the end of the file. When the file does end in a
        // newline, start reaches bytes.size() and the loop stops without adding an empty row.
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::vector<std::string_view> cells;
        const std::string_view line(bytes.data() + start, end - start);
        // Splits at plain commas and knows no quotes, which fits what importFile writes. Empty
        // cells are kept, so "a,,b" gives "a", "" and "b" and later cells keep their positions.
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
            if (comma == std::string_view::npos) {
                break;
            }
            from = comma + 1;
        }
        rows.push_back(std::move(cells));
        start = end + 1;
    }
    // Gives the position of a name in the header line. A name not found gives the header's size,
    // which is no valid cell, so the file must have a header with all eight names and rows as wide
    // as it.
    const auto at = [&rows](const char* name) {
        const auto& header = rows.front();
        return static_cast<size_t>(std::find(header.begin(), header.end(), std::string_view(name)) - header.begin());
    };
    const size_t name = at("name"), sku = at("sku"), category = at("category"), brand = at("brand"),
                 purchase = at("purchaseprice"), sale = at("saleprice"), quantity = at("quantity"),
                 alert = at("quantityalert");
    // from_chars leaves value alone when it finds no number, so an empty or unreadable cell counts
    // as 0.
    const auto number = [](std::string_view cell) {
        double value = 0;
        std::from_chars(cell.data(), cell.data() + cell.size(), value);
        return value;
    };
    const auto whole = [](std::string_view cell) {
        long long value = 0;
        std::from_chars(cell.data(), cell.data() + cell.size(), value);
        return value;
    };
    std::vector<PlainProduct> products;
    products.reserve(rows.size());
    // Starts at 1 to leave out the header line.
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        PlainProduct product;
        product.name = row[name];
        product.sku = row[sku];
        product.category = row[category];
        product.brand = row[brand];
        product.purchasePrice = number(row[purchase]);
        product.salePrice = number(row[sale]);
        product.margin = product.salePrice - product.purchasePrice;
        product.unit = "Pc";
        product.quantity = whole(row[quantity]);
        product.createdBy = "admin";
        product.description = "";
        product.discountValue = 0;
        product.quantityAlert = whole(row[alert]);
        product.productType = "product";
        product.status = 1;
        product.createdOn = readAt;
        products.push_back(std::move(product));
    }
    return products;
}

// The same work with the C API: the file read into plain rows, then in batches of the import's size
// the batch's SKUs already stored asked in one query, and the rows stored (a commit per batch).
void productImportRaw(benchmark::State& state) {
    const std::string path = importFile().toStdString();
    // The image path and the sync mark are fixed in the text and take no parameter, so createdOn,
    // though the 17th column, is parameter 16.
    const Prepared insert(
        "INSERT INTO products (name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, "
        "createdBy, description, discountValue, quantityAlert, productType, status, imagePath, createdOn, "
        "isSynced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, 0)");
    std::string skuQuery = "SELECT sku FROM products WHERE sku IN (?";
    // Starts at 1 because the text already holds the first placeholder; the query ends up with
    // exactly batchSize of them.
    for (int i = 1; i < CsvImportService::batchSize; ++i) {
        skuQuery += ", ?";
    }
    const Prepared stored((skuQuery + ")").c_str());
    sqlite3_stmt* statement = insert.get();
    auto bindText = [](sqlite3_stmt* into, int index, const std::string& value) {
        // SQLITE_STATIC means SQLite makes no copy, so the string must stay in place until the
        // statement has run. The strings bound here belong to rows, which lives for the whole
        // pass.
        sqlite3_bind_text(into, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    };
    for (auto _ : state) {
        // Reading the file is inside the loop on purpose: it is part of the import being timed,
        // and each pass gets its own creation time.
        const std::vector<PlainProduct> rows = readImportFile(path, bench::plainNow());
        for (size_t next = 0; next < rows.size(); next += CsvImportService::batchSize) {
            const size_t end = std::min(rows.size(), next + CsvImportService::batchSize);
            exec("BEGIN");
            // A last batch shorter than batchSize leaves the remaining placeholders NULL, and NULL
            // in an IN list matches no row. This relies on done() having cleared the SKUs of the
            // batch before.
            for (size_t i = next; i < end; ++i) {
                bindText(stored.get(), static_cast<int>(i - next + 1), rows[i].sku);
            }
            std::unordered_set<std::string> taken;
            while (sqlite3_step(stored.get()) == SQLITE_ROW) {
                taken.insert(text(stored.get(), 0));
            }
            stored.done();
            for (size_t i = next; i < end; ++i) {
                const PlainProduct& product = rows[i];
                // The set holds the SKUs found in the table and takes in those of this batch as
                // they come, so a SKU repeated within the batch is stored once. A repeat in a
                // later batch is found by that batch's query.
                if (!taken.insert(product.sku).second) {
                    continue;
                }
                bindText(statement, 1, product.name);
                bindText(statement, 2, product.sku);
                bindText(statement, 3, product.category);
                bindText(statement, 4, product.brand);
                sqlite3_bind_double(statement, 5, product.purchasePrice);
                sqlite3_bind_double(statement, 6, product.salePrice);
                // margin, description and discountValue are read without a check because
                // readImportFile fills them for every row.
                sqlite3_bind_double(statement, 7, *product.margin);
                bindText(statement, 8, product.unit);
                sqlite3_bind_int64(statement, 9, product.quantity);
                bindText(statement, 10, product.createdBy);
                bindText(statement, 11, *product.description);
                sqlite3_bind_double(statement, 12, *product.discountValue);
                sqlite3_bind_int64(statement, 13, product.quantityAlert);
                bindText(statement, 14, product.productType);
                sqlite3_bind_int64(statement, 15, product.status);
                bindText(statement, 16, product.createdOn);
                if (sqlite3_step(statement) != SQLITE_DONE) {
                    std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(handle()));
                    std::abort();
                }
                insert.done();
            }
            exec("COMMIT");
        }
        removeImportedProducts(state);
    }
}

// --- purchase import ---------------------------------------------------------------------------

constexpr int purchaseLines = 1000;
// Consecutive lines share a reference: 1,000 lines make 250 purchases, BENCH-0 to BENCH-249.
constexpr int linesPerPurchase = 4;

struct PlainLine {
    std::string sku, productName, reference, supplier;
    long long quantity = 1;
    double price = 0;
};

// Lines naming existing products (every fifth by its name only) and existing suppliers.
std::vector<PlainLine> purchaseRows() {
    // Filled on the first call and then reused, so the CSV file and the raw case work on the same
    // lines.
    static std::vector<PlainLine> rows;
    if (!rows.empty()) {
        return rows;
    }
    std::vector<std::string> suppliers;
    {
        // First and last name are joined with one space, the same form purchaseImportRaw uses for
        // its supplier keys; the two must stay alike for the lookup there to succeed.
        const Prepared query("SELECT firstName || ' ' || lastName FROM suppliers ORDER BY id LIMIT 20");
        while (sqlite3_step(query.get()) == SQLITE_ROW) {
            suppliers.push_back(text(query.get(), 0));
        }
    }
    const Prepared product("SELECT sku, name FROM products WHERE id = ?");
    const int products = bench::shop().size.products;
    for (int n = 0; n < purchaseLines; ++n) {
        // Spreads the lines over the catalogue with ids from 1 to products, and expects the ids to
        // run without gaps. With 5,000 products, n = 0, 1 and 2 would give the ids 1, 2920 and
        // 839.
        sqlite3_bind_int64(product.get(), 1, 1 + (n * 7919LL) % products);
        sqlite3_step(product.get());
        PlainLine line;
        if (n % 5 == 4) {
            line.productName = text(product.get(), 1);
        } else {
            line.sku = text(product.get(), 0);
        }
        product.done();
        // Quantities run from 1 to 9 and prices from 10 to 99, whole numbers both, so the file can
        // hold the price as an integer.
        line.quantity = 1 + n % 9;
        line.price = 10 + n % 90;
        line.reference = "BENCH-" + std::to_string(n / linesPerPurchase);
        // Suppliers take turns line by line, so the lines of one purchase can name different ones;
        // the raw case takes the supplier of the first line.
        line.supplier =
            suppliers.empty() ? std::string() : suppliers.at(static_cast<size_t>(n) % suppliers.size());
        rows.push_back(line);
    }
    return rows;
}

QString purchaseFile() {
    static QString path;
    // Written once, as in importFile; both the file's lines and the raw case's come from
    // purchaseRows.
    if (path.isEmpty()) {
        path = workFolder().filePath(QStringLiteral("purchases.csv"));
        QByteArray bytes("sku,productname,quantity,price,reference,supplier,date\n");
        for (const PlainLine& line : purchaseRows()) {
            bytes += QByteArray::fromStdString(
                line.sku + ',' + line.productName + ',' + std::to_string(line.quantity) + ',' +
                std::to_string(int(line.price)) + ',' + line.reference + ',' + line.supplier + ",5/6/2024\n");
        }
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return path;
}

// Takes the case's purchases out again and puts the stock back as it was.
void undoPurchases(benchmark::State& state) {
    state.PauseTiming();
    // The order matters: the stock is corrected while the items can still be summed, and the
    // purchases go last because the other statements find their rows through the purchases'
    // reference. One transaction holds all four changes.
    exec("BEGIN");
    // Subtracts per product what its lines had added: a stock of 12 raised by lines of 3 and 5 is
    // 20, and 20 - 8 is 12 again. The outer WHERE is needed because SUM over no rows is NULL and
    // would wipe the quantity of products without such lines.
    exec("UPDATE products SET quantity = quantity - (SELECT SUM(i.quantity) FROM purchase_items i JOIN "
         "purchases p "
         "ON p.id = i.purchaseId WHERE p.reference LIKE 'BENCH-%' AND i.productId = products.id AND "
         "i.quantity > 0) "
         "WHERE id IN (SELECT i.productId FROM purchase_items i JOIN purchases p ON p.id = i.purchaseId "
         "WHERE p.reference LIKE 'BENCH-%')");
    // The test on the reason spares movements of another kind that happen to carry the same number
    // in refId.
    exec("DELETE FROM stock_movements WHERE refId IN (SELECT id FROM purchases WHERE reference LIKE "
         "'BENCH-%') "
         "AND reason = 'purchase'");
    exec("DELETE FROM purchase_items WHERE purchaseId IN (SELECT id FROM purchases WHERE reference LIKE "
         "'BENCH-%')");
    exec("DELETE FROM purchases WHERE reference LIKE 'BENCH-%'");
    exec("COMMIT");
    state.ResumeTiming();
}

void purchaseImportStore(benchmark::State& state) {
    const QString path = purchaseFile();
    for (auto _ : state) {
        CsvImportService& importer = CsvImportService::instance();
        const CsvImportResult result = QCoro::waitFor(importer.importPurchaseFile(path));
        // A pass that stored fewer lines would look faster than it is, so it ends the case with an
        // error.
        if (result.lines != purchaseLines) {
            state.SkipWithError("not every line was stored");
            break;
        }
        undoPurchases(state);
    }
}

void purchaseImportRaw(benchmark::State& state) {
    // The groups below keep pointers into this list, so it is made before the loop and stays
    // unchanged.
    const std::vector<PlainLine> lines = purchaseRows();
    const Prepared keys("SELECT id, sku, name, purchasePrice FROM products");
    // Newest first, together with emplace below, which keeps the first entry for a key: of two
    // suppliers with the same name, the one created last is used.
    const Prepared supplierList("SELECT id, firstName, lastName FROM suppliers ORDER BY createdOn DESC");
    // Tax, discount, shipping and the paid amount are fixed at 0, so subtotal, total and due
    // amount are the same figure, bound three times as parameters 5 to 7.
    const Prepared insertPurchase(
        "INSERT INTO purchases (supplierId, supplierName, purchaseDate, reference, orderTax, discount, "
        "shipping, "
        "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, "
        "createdOn, "
        "isSynced) VALUES (?, ?, ?, ?, 0, 0, 0, 'Received', 'Unpaid', NULL, ?, ?, 0, ?, 1, ?, 0)");
    const Prepared insertItem(
        "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, purchasePrice, discount, "
        "taxPercentage, taxAmount, unitCost, totalCost) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?)");
    // COALESCE lets a product whose quantity is NULL start from 0; NULL plus a number would stay
    // NULL.
    const Prepared raise(
        "UPDATE products SET quantity = COALESCE(quantity, 0) + ?, isSynced = 0 WHERE id = ?");
    const Prepared movement("INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt) "
                            "VALUES (?, ?, 'purchase', ?, 'CSV import', ?)");
    const std::string now = "2026-12-14T10:00:00.000";
    // The same day as the file's "5/6/2024", read with the day first.
    const std::string date = "2024-06-05T00:00:00.000";
    for (auto _ : state) {
        struct Key {
            long long id;
            std::string name;
            double price;
        };
        std::vector<Key> products;
        std::unordered_map<std::string, size_t> bySku;
        std::unordered_map<std::string, size_t> byName;
        while (sqlite3_step(keys.get()) == SQLITE_ROW) {
            Key key{sqlite3_column_int64(keys.get(), 0), text(keys.get(), 2),
                    sqlite3_column_double(keys.get(), 3)};
            // The maps hold positions in products, not ids, so this has to come before the
            // push_back that fills the position. For a repeated SKU or name, emplace keeps the
            // earlier product.
            bySku.emplace(lowered(text(keys.get(), 1)), products.size());
            byName.emplace(lowered(key.name), products.size());
            products.push_back(std::move(key));
        }
        keys.done();
        std::unordered_map<std::string, long long> suppliers;
        while (sqlite3_step(supplierList.get()) == SQLITE_ROW) {
            suppliers.emplace(lowered(text(supplierList.get(), 1) + ' ' + text(supplierList.get(), 2)),
                              sqlite3_column_int64(supplierList.get(), 0));
        }
        supplierList.done();

        // A vector keeps the purchases in the order their references first appear, and groupOf
        // finds a group's place in it. A place stays valid when the vector grows, where a pointer
        // to a group would not.
        std::vector<std::pair<std::string, std::vector<std::pair<const PlainLine*, size_t>>>> groups;
        std::unordered_map<std::string, size_t> groupOf;
        for (const PlainLine& line : lines) {
            size_t match = SIZE_MAX;
            if (!line.sku.empty()) {
                if (auto found = bySku.find(lowered(line.sku)); found != bySku.end()) {
                    match = found->second;
                }
            }
            if (!line.productName.empty()) {
                if (auto found = byName.find(lowered(line.productName)); found != byName.end()) {
                    // When both the SKU and the name find a product, the one earlier in the list
                    // wins. SIZE_MAX stands for no match, so min also works when only the name was
                    // found.
                    match = std::min(match, found->second);
                }
            }
            if (match == SIZE_MAX) {
                continue;
            }
            // groups.size() is taken before the push_back, so it is the place the new group will
            // get; for a known reference emplace changes nothing and at points to the existing
            // entry.
            auto [at, added] = groupOf.emplace(line.reference, groups.size());
            if (added) {
                groups.push_back({line.reference, {}});
            }
            groups[at->second].second.emplace_back(&line, match);
        }

        exec("BEGIN");
        for (const auto& [reference, groupLines] : groups) {
            const PlainLine& first = *groupLines.front().first;
            long long total = 0; // minor units
            for (const auto& [line, product] : groupLines) {
                // Summed as integers to keep rounding errors out of the total. The first four
                // lines give 1 x 10, 2 x 11, 3 x 12 and 4 x 13, so 1000 + 2200 + 3600 + 5200 =
                // 12000, or 120.00. The prices here are whole, so the cast drops nothing.
                total += static_cast<long long>(line->price * 100) * line->quantity;
            }
            const double amount = static_cast<double>(total) / 100;
            sqlite3_stmt* purchase = insertPurchase.get();
            // at() throws for an unknown name, so the supplier of the first line has to be among
            // those loaded above.
            sqlite3_bind_int64(purchase, 1, suppliers.at(lowered(first.supplier)));
            sqlite3_bind_text(purchase, 2, first.supplier.data(), int(first.supplier.size()), SQLITE_STATIC);
            sqlite3_bind_text(purchase, 3, date.data(), int(date.size()), SQLITE_STATIC);
            sqlite3_bind_text(purchase, 4, reference.data(), int(reference.size()), SQLITE_STATIC);
            sqlite3_bind_double(purchase, 5, amount);
            sqlite3_bind_double(purchase, 6, amount);
            sqlite3_bind_double(purchase, 7, amount);
            sqlite3_bind_text(purchase, 8, now.data(), int(now.size()), SQLITE_STATIC);
            sqlite3_step(purchase);
            insertPurchase.done();
            // Read before the items are inserted, because every later insert on this connection
            // replaces the value.
            const long long purchaseId = sqlite3_last_insert_rowid(handle());
            for (const auto& [line, product] : groupLines) {
                const Key& key = products[product];
                sqlite3_stmt* item = insertItem.get();
                sqlite3_bind_int64(item, 1, purchaseId);
                sqlite3_bind_int64(item, 2, key.id);
                sqlite3_bind_text(item, 3, key.name.data(), int(key.name.size()), SQLITE_STATIC);
                sqlite3_bind_int64(item, 4, line->quantity);
                sqlite3_bind_double(item, 5, line->price);
                sqlite3_bind_double(item, 6, line->price);
                sqlite3_bind_double(item, 7, line->price * double(line->quantity));
                sqlite3_step(item);
                insertItem.done();
                // The stock change and its movement row go with each item inside the one
                // transaction, so stock and history agree once it is committed.
                sqlite3_bind_int64(raise.get(), 1, line->quantity);
                sqlite3_bind_int64(raise.get(), 2, key.id);
                sqlite3_step(raise.get());
                raise.done();
                sqlite3_bind_int64(movement.get(), 1, key.id);
                sqlite3_bind_int64(movement.get(), 2, line->quantity);
                sqlite3_bind_int64(movement.get(), 3, purchaseId);
                sqlite3_bind_text(movement.get(), 4, now.data(), int(now.size()), SQLITE_STATIC);
                sqlite3_step(movement.get());
                movement.done();
            }
        }
        exec("COMMIT");
        undoPurchases(state);
    }
}

} // namespace

// Timed by the clock on the wall: the store's load runs on the database reader's thread.
BENCHMARK(lowStockStore)->Name("LowStockLoad/store")->Unit(benchmark::kMillisecond)->UseRealTime();
// Uses the wall clock like the store case, so that the two results can be compared.
BENCHMARK(lowStockRaw)->Name("LowStockLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
// Without UseRealTime the library decides the number of passes by the main thread's CPU time; the
// report still shows wall time beside it.
BENCHMARK(exportStore)->Name("ProductExport/store")->Unit(benchmark::kMillisecond);
BENCHMARK(exportRaw)->Name("ProductExport/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(productImportStore)->Name("ImportProducts10k/store")->Unit(benchmark::kMillisecond);
BENCHMARK(productImportRaw)->Name("ImportProducts10k/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(purchaseImportStore)->Name("ImportPurchaseLines1k/store")->Unit(benchmark::kMillisecond);
BENCHMARK(purchaseImportRaw)->Name("ImportPurchaseLines1k/raw")->Unit(benchmark::kMillisecond);

// The BENCHMARK lines register their cases through static objects, so all are known before main
// starts.
int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
