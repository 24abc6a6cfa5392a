// Purchases and suppliers: the stores' reads and writes beside raw SQL on the same file (statements
// prepared once, values read into plain C++ types), and the list's search and the purchase dialog's
// product suggestions per keystroke (no raw side: their goal is a time, under 16 ms).
#include "bench_support.h"
#include "core/iso_date_time.h"
#include "core/memory_secure_store.h"
#include "models/purchase.h"
#include "providers/product_suggestions.h"
#include "providers/purchase_provider.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct RawLine {
    int64_t id = 0;
    int64_t productId = 0;
    std::string productName;
    int64_t quantity = 0;
    double purchasePrice = 0;
    double discount = 0;
    double taxPercentage = 0;
    double taxAmount = 0;
    double unitCost = 0;
    double totalCost = 0;
};

struct RawPurchase {
    int64_t id = 0;
    int64_t serverId = 0;
    int64_t supplierId = 0;
    std::string supplierName;
    std::string purchaseDate;
    std::string reference;
    double orderTax = 0;
    double discount = 0;
    double shipping = 0;
    std::string status;
    std::string paymentStatus;
    std::string description;
    double subtotal = 0;
    double totalAmount = 0;
    double paidAmount = 0;
    double dueAmount = 0;
    int64_t active = 0;
    std::string createdOn;
    int64_t isSynced = 0;
    std::vector<RawLine> lines;
};

struct RawSupplier {
    int64_t id = 0;
    int64_t serverId = 0;
    std::string firstName, lastName, email, phone, address, city, state, country, postalCode;
    int64_t status = 0;
    std::string imagePath;
    std::string createdOn;
    int64_t isSynced = 0;
};

std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
                : std::string();
}

// A statement prepared once for the whole case, finalized when the case ends (before the file closes).
class RawStatement {
public:
    explicit RawStatement(const char* sql) {
        if (sqlite3_prepare_v2(DatabaseService::instance().database().getHandle(), sql, -1, &_statement, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "%s: cannot prepare\n", sql);
            std::abort();
        }
    }
    ~RawStatement() { sqlite3_finalize(_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    operator sqlite3_stmt*() const { return _statement; }

private:
    sqlite3_stmt* _statement = nullptr;
};

// A bill of the first products, one line each, as the dialog would save it.
Purchase benchBill(int lines, int quantity) {
    Purchase purchase;
    purchase.supplierId = 1;
    purchase.supplierName = QStringLiteral("Bench Supplier");
    purchase.purchaseDate = QDateTime::currentDateTime();
    purchase.createdOn = purchase.purchaseDate;
    purchase.status = QStringLiteral("Received");
    purchase.paymentStatus = QStringLiteral("Unpaid");
    double total = 0;
    for (int n = 1; n <= lines; ++n) {
        PurchaseItem item;
        item.productId = n;
        item.productName = QStringLiteral("Product %1").arg(n);
        item.quantity = quantity;
        item.purchasePrice = item.unitCost = 12.5;
        item.totalCost = 12.5 * quantity;
        total += item.totalCost;
        purchase.items.append(item);
    }
    purchase.subtotal = purchase.totalAmount = purchase.dueAmount = total;
    return purchase;
}

void allPurchasesStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().getAllPurchases());
    }
}

void allPurchasesRaw(benchmark::State& state) {
    const RawStatement heads(
        "SELECT id, serverId, supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, "
        "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, "
        "isSynced FROM purchases ORDER BY createdOn DESC");
    const RawStatement lines(
        "SELECT id, purchaseId, productId, productName, quantity, purchasePrice, discount, taxPercentage, "
        "taxAmount, unitCost, totalCost FROM purchase_items ORDER BY id");
    for (auto _ : state) {
        std::vector<RawPurchase> purchases;
        std::unordered_map<int64_t, size_t> positions;
        while (sqlite3_step(heads) == SQLITE_ROW) {
            RawPurchase p;
            p.id = sqlite3_column_int64(heads, 0);
            p.serverId = sqlite3_column_int64(heads, 1);
            p.supplierId = sqlite3_column_int64(heads, 2);
            p.supplierName = columnText(heads, 3);
            p.purchaseDate = columnText(heads, 4);
            p.reference = columnText(heads, 5);
            p.orderTax = sqlite3_column_double(heads, 6);
            p.discount = sqlite3_column_double(heads, 7);
            p.shipping = sqlite3_column_double(heads, 8);
            p.status = columnText(heads, 9);
            p.paymentStatus = columnText(heads, 10);
            p.description = columnText(heads, 11);
            p.subtotal = sqlite3_column_double(heads, 12);
            p.totalAmount = sqlite3_column_double(heads, 13);
            p.paidAmount = sqlite3_column_double(heads, 14);
            p.dueAmount = sqlite3_column_double(heads, 15);
            p.active = sqlite3_column_int64(heads, 16);
            p.createdOn = columnText(heads, 17);
            p.isSynced = sqlite3_column_int64(heads, 18);
            positions.emplace(p.id, purchases.size());
            purchases.push_back(std::move(p));
        }
        sqlite3_reset(heads);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            const auto found = positions.find(sqlite3_column_int64(lines, 1));
            if (found == positions.end()) {
                continue;
            }
            RawLine line;
            line.id = sqlite3_column_int64(lines, 0);
            line.productId = sqlite3_column_int64(lines, 2);
            line.productName = columnText(lines, 3);
            line.quantity = sqlite3_column_int64(lines, 4);
            line.purchasePrice = sqlite3_column_double(lines, 5);
            line.discount = sqlite3_column_double(lines, 6);
            line.taxPercentage = sqlite3_column_double(lines, 7);
            line.taxAmount = sqlite3_column_double(lines, 8);
            line.unitCost = sqlite3_column_double(lines, 9);
            line.totalCost = sqlite3_column_double(lines, 10);
            purchases[found->second].lines.push_back(std::move(line));
        }
        sqlite3_reset(lines);
        benchmark::DoNotOptimize(purchases.data());
    }
}

void allSuppliersStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalSupplierService::instance().getAllSuppliers());
    }
}

void allSuppliersRaw(benchmark::State& state) {
    const RawStatement select(
        "SELECT id, serverId, firstName, lastName, email, phone, address, city, state, country, postalCode, "
        "status, imagePath, createdOn, isSynced FROM suppliers ORDER BY createdOn DESC");
    for (auto _ : state) {
        std::vector<RawSupplier> suppliers;
        while (sqlite3_step(select) == SQLITE_ROW) {
            RawSupplier s;
            s.id = sqlite3_column_int64(select, 0);
            s.serverId = sqlite3_column_int64(select, 1);
            s.firstName = columnText(select, 2);
            s.lastName = columnText(select, 3);
            s.email = columnText(select, 4);
            s.phone = columnText(select, 5);
            s.address = columnText(select, 6);
            s.city = columnText(select, 7);
            s.state = columnText(select, 8);
            s.country = columnText(select, 9);
            s.postalCode = columnText(select, 10);
            s.status = sqlite3_column_int64(select, 11);
            s.imagePath = columnText(select, 12);
            s.createdOn = columnText(select, 13);
            s.isSynced = sqlite3_column_int64(select, 14);
            suppliers.push_back(std::move(s));
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(suppliers.data());
    }
}

void nextReferenceStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().nextReference());
    }
}

void nextReferenceRaw(benchmark::State& state) {
    const RawStatement highest(
        "SELECT MAX(CAST(SUBSTR(reference, 5) AS INTEGER)) FROM purchases WHERE reference GLOB 'PUR-[0-9]*' "
        "AND SUBSTR(reference, 5) NOT GLOB '*[^0-9]*' AND LENGTH(reference) <= 22");
    for (auto _ : state) {
        sqlite3_step(highest);
        const int64_t next = sqlite3_column_int64(highest, 0) + 1;
        sqlite3_reset(highest);
        char text[32];
        std::snprintf(text, sizeof text, "PUR-%08lld", static_cast<long long>(next));
        benchmark::DoNotOptimize(text);
    }
}

void saveFiftyStore(benchmark::State& state) {
    const Purchase bill = benchBill(50, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().addPurchaseWithItems(bill));
    }
}

// The statements of a raw save.
struct RawSave {
    RawStatement head{
        "INSERT INTO purchases (supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, "
        "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, "
        "isSynced) VALUES (?, ?, ?, NULL, 0, 0, 0, 'Received', 'Unpaid', NULL, ?, ?, 0, ?, 1, ?, 0)"};
    RawStatement line{
        "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, purchasePrice, discount, "
        "taxPercentage, taxAmount, unitCost, totalCost, isSynced) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0)"};
    RawStatement stock{"UPDATE products SET quantity = quantity + ? WHERE id = ?"};
    RawStatement movement{"INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, isSynced) "
                          "VALUES (?, ?, 'purchase', ?, NULL, ?, 0)"};
};

// The same rows as the store writes: the header, each line, each product's stock and its movement.
int64_t saveRaw(SQLite::Database& db, const RawSave& statements, const Purchase& bill) {
    sqlite3_stmt* head = statements.head;
    sqlite3_stmt* line = statements.line;
    sqlite3_stmt* stock = statements.stock;
    sqlite3_stmt* movement = statements.movement;
    const std::string supplier = bill.supplierName.toStdString();
    const std::string when = IsoDateTime::format(bill.createdOn).toStdString();
    sqlite3_bind_int64(head, 1, bill.supplierId);
    sqlite3_bind_text(head, 2, supplier.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(head, 3, when.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(head, 4, bill.subtotal);
    sqlite3_bind_double(head, 5, bill.totalAmount);
    sqlite3_bind_double(head, 6, bill.dueAmount);
    sqlite3_bind_text(head, 7, when.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(head);
    sqlite3_reset(head);
    const int64_t id = db.getLastInsertRowid();
    for (const PurchaseItem& item : bill.items) {
        const std::string name = item.productName.toStdString();
        sqlite3_bind_int64(line, 1, id);
        sqlite3_bind_int64(line, 2, item.productId);
        sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(line, 4, item.quantity);
        sqlite3_bind_double(line, 5, item.purchasePrice);
        sqlite3_bind_double(line, 6, item.unitCost);
        sqlite3_bind_double(line, 7, item.totalCost);
        sqlite3_step(line);
        sqlite3_reset(line);
        sqlite3_bind_int64(stock, 1, item.quantity);
        sqlite3_bind_int64(stock, 2, item.productId);
        sqlite3_step(stock);
        sqlite3_reset(stock);
        sqlite3_bind_int64(movement, 1, item.productId);
        sqlite3_bind_int64(movement, 2, item.quantity);
        sqlite3_bind_int64(movement, 3, id);
        sqlite3_bind_text(movement, 4, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(movement);
        sqlite3_reset(movement);
    }
    return id;
}

void saveFiftyRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    const Purchase bill = benchBill(50, 2);
    const RawSave statements;
    for (auto _ : state) {
        SQLite::Transaction transaction(db);
        benchmark::DoNotOptimize(saveRaw(db, statements, bill));
        transaction.commit();
    }
}

// An edit of a 50-line bill that raises every line by one: the store reads the stored bill, rewrites
// the header, replaces the lines and moves each product's stock by the difference.
void editFiftyStore(benchmark::State& state) {
    LocalPurchaseService& store = LocalPurchaseService::instance();
    Purchase bill = benchBill(50, 2);
    bill.id = store.addPurchaseWithItems(bill);
    int quantity = 2;
    for (auto _ : state) {
        ++quantity;
        for (PurchaseItem& item : bill.items) {
            item.quantity = quantity;
            item.totalCost = item.unitCost * quantity;
        }
        store.updatePurchaseWithItems(bill);
    }
}

void editFiftyRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    Purchase bill = benchBill(50, 2);
    int64_t id = 0;
    {
        const RawSave statements;
        SQLite::Transaction transaction(db);
        id = saveRaw(db, statements, bill);
        transaction.commit();
    }
    const RawStatement readLines("SELECT productId, quantity FROM purchase_items WHERE purchaseId = ?");
    const RawStatement header(
        "UPDATE purchases SET subtotal = ?, totalAmount = ?, dueAmount = ?, isSynced = 0 WHERE id = ?");
    const RawStatement dropLines("DELETE FROM purchase_items WHERE purchaseId = ?");
    const RawStatement line(
        "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, purchasePrice, discount, "
        "taxPercentage, taxAmount, unitCost, totalCost, isSynced) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0)");
    const RawStatement stock("UPDATE products SET quantity = quantity + ? WHERE id = ?");
    const RawStatement movement(
        "INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, isSynced) "
        "VALUES (?, ?, 'purchase', ?, NULL, ?, 0)");
    const std::string when = IsoDateTime::now().toStdString();
    int quantity = 2;
    for (auto _ : state) {
        ++quantity;
        SQLite::Transaction transaction(db);
        std::unordered_map<int64_t, int64_t> before;
        sqlite3_bind_int64(readLines, 1, id);
        while (sqlite3_step(readLines) == SQLITE_ROW) {
            before[sqlite3_column_int64(readLines, 0)] += sqlite3_column_int64(readLines, 1);
        }
        sqlite3_reset(readLines);
        const double total = 12.5 * quantity * 50;
        sqlite3_bind_double(header, 1, total);
        sqlite3_bind_double(header, 2, total);
        sqlite3_bind_double(header, 3, total);
        sqlite3_bind_int64(header, 4, id);
        sqlite3_step(header);
        sqlite3_reset(header);
        sqlite3_bind_int64(dropLines, 1, id);
        sqlite3_step(dropLines);
        sqlite3_reset(dropLines);
        for (const PurchaseItem& item : bill.items) {
            const std::string name = item.productName.toStdString();
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int64(line, 2, item.productId);
            sqlite3_bind_text(line, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(line, 4, quantity);
            sqlite3_bind_double(line, 5, item.purchasePrice);
            sqlite3_bind_double(line, 6, item.unitCost);
            sqlite3_bind_double(line, 7, item.unitCost * quantity);
            sqlite3_step(line);
            sqlite3_reset(line);
            const int64_t change = quantity - before[item.productId];
            sqlite3_bind_int64(stock, 1, change);
            sqlite3_bind_int64(stock, 2, item.productId);
            sqlite3_step(stock);
            sqlite3_reset(stock);
            sqlite3_bind_int64(movement, 1, item.productId);
            sqlite3_bind_int64(movement, 2, change);
            sqlite3_bind_int64(movement, 3, id);
            sqlite3_bind_text(movement, 4, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(movement);
            sqlite3_reset(movement);
        }
        transaction.commit();
    }
}

// One keystroke in the purchase list's search over every purchase, loaded once.
void purchaseSearchKeystroke(benchmark::State& state) {
    static PurchaseProvider* purchases = [] {
        // No account: the load reads the store and leaves everything unsent.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        auto* holder = new PurchaseProvider;
        holder->init();
        QCoro::waitFor(holder->loadPurchases());
        return holder;
    }();
    const QStringList typed{QStringLiteral("po-00"), QStringLiteral("po-000"), QStringLiteral("po-0001"),
                            QStringLiteral("unpaid"), QStringLiteral("acme")};
    qsizetype n = 0;
    for (auto _ : state) {
        purchases->setSearchQuery(typed.at(n++ % typed.size()));
        benchmark::DoNotOptimize(purchases->filteredCount());
    }
    state.counters["purchases"] = static_cast<double>(purchases->purchases().size());
}

// One keystroke in the purchase dialog's product field over every product, loaded once.
void productSuggestionKeystroke(benchmark::State& state) {
    static ProductSuggestions* products = [] {
        auto* suggestions = new ProductSuggestions;
        suggestions->load();
        return suggestions;
    }();
    const QStringList typed{QStringLiteral("s"), QStringLiteral("sku-01"), QStringLiteral("tea"),
                            QStringLiteral("500"), QStringLiteral("fresh")};
    qsizetype n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(products->match(typed.at(n++ % typed.size())));
    }
    state.counters["products"] = static_cast<double>(products->products().size());
}
} // namespace

BENCHMARK(allPurchasesStore)->Name("AllPurchasesWithLines/store")->Unit(benchmark::kMillisecond);
BENCHMARK(allPurchasesRaw)->Name("AllPurchasesWithLines/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(allSuppliersStore)->Name("AllSuppliers/store")->Unit(benchmark::kMillisecond);
BENCHMARK(allSuppliersRaw)->Name("AllSuppliers/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(nextReferenceStore)->Name("NextReference/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(nextReferenceRaw)->Name("NextReference/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(saveFiftyStore)->Name("SaveFiftyLines/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(saveFiftyRaw)->Name("SaveFiftyLines/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(editFiftyStore)->Name("EditFiftyLines/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(editFiftyRaw)->Name("EditFiftyLines/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(purchaseSearchKeystroke)->Name("PurchaseSearchKeystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(productSuggestionKeystroke)->Name("ProductSuggestionKeystroke")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
