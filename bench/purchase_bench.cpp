// Purchases and suppliers: the stores' reads and writes beside raw SQL on the same file (statements
// prepared once, values read into plain C++ types), and the list's search and the purchase dialog's
// product suggestions per keystroke (no raw side: their goal is a time, under 16 ms). The purchase
// list, the supplier list and the product picker of the purchase and return dialogs load on the
// database reader's thread: each load beside its floor (the same rows read through the C API; for the
// picker, its search keys made in plain C++ too), and the longest block of the interface thread while
// each opens (goal: at most 16 ms).
#include "bench_support.h"
#include "core/security/memory_secure_store.h"
#include "core/values/iso_date_time.h"
#include "models/purchase.h"
#include "providers/product_suggestions.h"
#include "providers/purchase_provider.h"
#include "providers/supplier_provider.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One purchase line as plain C++ values, filled by RawPurchaseRead::read(). It has no field for
// the owning purchase's id, because read() uses that column just to find the RawPurchase whose
// lines vector takes the row. Amounts stay doubles and texts std::string, so the raw side pays for
// no Money or QString conversion.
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

// One purchase header with its lines nested in it. A purchase without stored lines keeps an empty
// vector.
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
    // Read from the column status_, which is an integer and separate from the text column status
    // held above.
    int64_t active = 0;
    std::string createdOn;
    int64_t isSynced = 0;
    std::vector<RawLine> lines;
};

// One row of suppliers. Unlike a purchase, its status column is read as an integer.
struct RawSupplier {
    int64_t id = 0;
    int64_t serverId = 0;
    std::string firstName, lastName, email, phone, address, city, state, country, postalCode;
    int64_t status = 0;
    std::string imagePath;
    std::string createdOn;
    int64_t isSynced = 0;
};

// A bill of the first products, one line each, as the dialog would save it.
Purchase benchBill(int lines, int quantity) {
    // The bill gets no id and no reference here. Product ids run from 1 to the line count, so the
    // stock updates of a save reach existing products only if the catalogue holds those ids.
    Purchase purchase;
    purchase.supplierId = 1;
    purchase.supplierName = QStringLiteral("Bench Supplier");
    purchase.purchaseDate = IsoDateTime::now();
    // Both dates hold the same text, which lets saveRaw() bind createdOn for the two columns.
    purchase.createdOn = purchase.purchaseDate;
    purchase.status = QStringLiteral("Received");
    purchase.paymentStatus = QStringLiteral("Unpaid");
    Money total;
    for (int n = 1; n <= lines; ++n) {
        PurchaseItem item;
        item.productId = n;
        item.productName = QStringLiteral("Product %1").arg(n);
        item.quantity = quantity;
        item.purchasePrice = item.unitCost = Money::fromDouble(12.5);
        // With a quantity of 2 a line costs 12.5 * 2 = 25, and 50 such lines add up to 1250.
        item.totalCost = item.unitCost.times(static_cast<qint64>(quantity));
        total += item.totalCost;
        purchase.items.append(item);
    }
    // There is no tax, discount, shipping or payment in the bill, so the three amounts are equal.
    purchase.subtotal = purchase.totalAmount = purchase.dueAmount = total;
    return purchase;
}

// Every purchase with its lines read through the SQLite C API, as the floor does.
struct RawPurchaseRead {
    // read() takes these columns by position, 0 to 18, so a column added or moved here must be
    // moved there too. The order of this query is also the order of the returned purchases.
    bench::RawStatement heads{
        "SELECT id, serverId, supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, "
        "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, "
        "isSynced FROM purchases ORDER BY createdOn DESC"};
    // One query fetches the lines of all purchases instead of one query per purchase. Ordering by
    // id means that the lines of a purchase are appended in ascending id order.
    bench::RawStatement lines{
        "SELECT id, purchaseId, productId, productName, quantity, purchasePrice, discount, taxPercentage, "
        "taxAmount, unitCost, totalCost FROM purchase_items ORDER BY id"};

    // Works in two passes: the headers first, noting where each id lands in the vector, then the
    // lines, which are put under their purchase through that map. The map holds positions rather
    // than pointers, because the vector moves its elements when it grows.
    std::vector<RawPurchase> read() {
        std::vector<RawPurchase> purchases;
        std::unordered_map<int64_t, size_t> positions;
        while (heads.step()) {
            RawPurchase p;
            p.id = heads.integer(0);
            p.serverId = heads.integer(1);
            p.supplierId = heads.integer(2);
            p.supplierName = heads.text(3);
            p.purchaseDate = heads.text(4);
            p.reference = heads.text(5);
            p.orderTax = heads.real(6);
            p.discount = heads.real(7);
            p.shipping = heads.real(8);
            p.status = heads.text(9);
            p.paymentStatus = heads.text(10);
            p.description = heads.text(11);
            p.subtotal = heads.real(12);
            p.totalAmount = heads.real(13);
            p.paidAmount = heads.real(14);
            p.dueAmount = heads.real(15);
            p.active = heads.integer(16);
            p.createdOn = heads.text(17);
            p.isSynced = heads.integer(18);
            // Must come before the push_back: at this point size() is the index the row is about
            // to take, 0 for the first purchase.
            positions.emplace(p.id, purchases.size());
            purchases.push_back(std::move(p));
        }
        // Rewinds the statement so that the next call of read() starts again from the first row.
        heads.reset();
        while (lines.step()) {
            const auto found = positions.find(lines.integer(1));
            // A line whose purchaseId matches no header is left out. Looking it up with find()
            // matters here, since operator[] on the map would insert position 0 and give the line
            // to the first purchase.
            if (found == positions.end()) {
                continue;
            }
            RawLine line;
            line.id = lines.integer(0);
            line.productId = lines.integer(2);
            line.productName = lines.text(3);
            line.quantity = lines.integer(4);
            line.purchasePrice = lines.real(5);
            line.discount = lines.real(6);
            line.taxPercentage = lines.real(7);
            line.taxAmount = lines.real(8);
            line.unitCost = lines.real(9);
            line.totalCost = lines.real(10);
            purchases[found->second].lines.push_back(std::move(line));
        }
        lines.reset();
        return purchases;
    }
};

void allPurchasesStore(benchmark::State& state) {
    // The first reads of a run are slower whichever side makes them (the process takes its memory, the
    // file's pages come in): a few untimed reads first, so that neither side pays for the other.
    static const bool warmed = [] {
        // The initialiser of a static local runs once in the process, although the benchmark
        // library may call this function several times while it settles the iteration count. It
        // runs ahead of the timing loop, and the two sides take turns, three rounds each.
        RawPurchaseRead raw;
        for (int n = 0; n < 3; ++n) {
            benchmark::DoNotOptimize(raw.read());
            benchmark::DoNotOptimize(LocalPurchaseService::instance().getAllPurchases());
        }
        return true;
    }();
    benchmark::DoNotOptimize(warmed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().getAllPurchases());
    }
}

// The warm-up sits in allPurchasesStore(), which is registered ahead of this one.
void allPurchasesRaw(benchmark::State& state) {
    // Prepared outside the loop, so the timing covers stepping and copying but not the parsing of
    // the SQL.
    RawPurchaseRead raw;
    for (auto _ : state) {
        // Built inside the loop, so allocating and freeing the rows is part of the measured time.
        std::vector<RawPurchase> purchases = raw.read();
        benchmark::DoNotOptimize(purchases.data());
    }
}

void allSuppliersStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalSupplierService::instance().getAllSuppliers());
    }
}

// Registered twice below: as AllSuppliers/raw, and on the wall clock as SupplierListLoad/raw. A
// change here moves both results.
void allSuppliersRaw(benchmark::State& state) {
    bench::RawStatement select(
        "SELECT id, serverId, firstName, lastName, email, phone, address, city, state, country, postalCode, "
        "status, imagePath, createdOn, isSynced FROM suppliers ORDER BY createdOn DESC");
    for (auto _ : state) {
        std::vector<RawSupplier> suppliers;
        while (select.step()) {
            // The indexes below follow the column order of the SELECT, 0 to 14.
            RawSupplier s;
            s.id = select.integer(0);
            s.serverId = select.integer(1);
            s.firstName = select.text(2);
            s.lastName = select.text(3);
            s.email = select.text(4);
            s.phone = select.text(5);
            s.address = select.text(6);
            s.city = select.text(7);
            s.state = select.text(8);
            s.country = select.text(9);
            s.postalCode = select.text(10);
            s.status = select.integer(11);
            s.imagePath = select.text(12);
            s.createdOn = select.text(13);
            s.isSynced = select.integer(14);
            suppliers.push_back(std::move(s));
        }
        // Without the rewind the next iteration would not start from the first supplier.
        select.reset();
        benchmark::DoNotOptimize(suppliers.data());
    }
}

void nextReferenceStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().nextReference());
    }
}

void nextReferenceRaw(benchmark::State& state) {
    // SUBSTR from position 5 skips the four characters of "PUR-". The first GLOB asks for a digit
    // right after the prefix and the second refuses anything but digits, so PUR-12A is ignored. A
    // length of at most 22 leaves 18 digits, which fit a 64-bit integer even after 1 is added.
    bench::RawStatement highest(
        "SELECT MAX(CAST(SUBSTR(reference, 5) AS INTEGER)) FROM purchases WHERE reference GLOB 'PUR-[0-9]*' "
        "AND SUBSTR(reference, 5) NOT GLOB '*[^0-9]*' AND LENGTH(reference) <= 22");
    for (auto _ : state) {
        // An aggregate without GROUP BY yields exactly one row, even over an empty table, so the
        // result of step() needs no check.
        highest.step();
        // With PUR-00000041 as the highest reference this gives 42. When nothing matches, MAX is
        // NULL, which the SQLite C API reads as the integer 0, and the numbering starts at 1.
        const int64_t next = highest.integer(0) + 1;
        highest.reset();
        char text[32];
        // The width of 8 is a minimum: 42 becomes PUR-00000042, while a nine-digit number is
        // written in full. Prefix, at most 19 digits and the terminator take 24 bytes, within the
        // buffer of 32.
        std::snprintf(text, sizeof text, "PUR-%08lld", static_cast<long long>(next));
        benchmark::DoNotOptimize(text);
    }
}

void saveFiftyStore(benchmark::State& state) {
    // Built once before the loop, so making the bill is not timed. The same bill is saved again on
    // each pass, so the tables grow during the run.
    const Purchase bill = benchBill(50, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalPurchaseService::instance().addPurchaseWithItems(bill));
    }
}

// The statements of a raw save.
struct RawSave {
    // Seven values are bound and the rest are literals. The literals repeat what benchBill() sets,
    // such as 'Received', 'Unpaid' and the zero amounts, so the two have to change together.
    bench::RawStatement head{
        "INSERT INTO purchases (supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, "
        "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, "
        "isSynced) VALUES (?, ?, ?, NULL, 0, 0, 0, 'Received', 'Unpaid', NULL, ?, ?, 0, ?, 1, ?, 0)"};
    // The zeros stand for discount and tax, which benchBill() leaves unset.
    bench::RawStatement line{
        "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, purchasePrice, discount, "
        "taxPercentage, taxAmount, unitCost, totalCost, isSynced) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0)"};
    // The addition happens inside SQL, so the current stock need not be read first. An id that
    // matches no product changes no row and raises no error.
    bench::RawStatement stock{"UPDATE products SET quantity = quantity + ? WHERE id = ?"};
    // The refId parameter takes the id of the purchase that caused the movement.
    bench::RawStatement movement{"INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, isSynced) "
                          "VALUES (?, ?, 'purchase', ?, NULL, ?, 0)"};
};

// The same rows as the store writes: the header, each line, each product's stock and its movement.
int64_t saveRaw(SQLite::Database& db, RawSave& statements, const Purchase& bill) {
    // Opens no transaction of its own: the callers wrap the call in one and commit it. The
    // statements must belong to the same connection as db, because the last insert id is kept per
    // connection.
    bench::RawStatement& head = statements.head;
    bench::RawStatement& line = statements.line;
    bench::RawStatement& stock = statements.stock;
    bench::RawStatement& movement = statements.movement;
    const std::string supplier = bill.supplierName.toStdString();
    const std::string when = bill.createdOn.toStdString();
    head.bind(1, static_cast<int64_t>(bill.supplierId));
    head.bind(2, supplier);
    // Fills purchaseDate from createdOn, and parameter 7 takes the same text again.
    head.bind(3, when);
    head.bind(4, bill.subtotal.toDouble());
    head.bind(5, bill.totalAmount.toDouble());
    head.bind(6, bill.dueAmount.toDouble());
    head.bind(7, when);
    head.step();
    head.reset();
    // Has to be read before the loop, as the inserts into purchase_items and stock_movements
    // replace the connection's last insert id.
    const int64_t id = db.getLastInsertRowid();
    // Three statements run per line, so a bill of 50 lines takes 150 of them besides the header.
    for (const PurchaseItem& item : bill.items) {
        const std::string name = item.productName.toStdString();
        line.bind(1, static_cast<int64_t>(id));
        line.bind(2, static_cast<int64_t>(item.productId));
        line.bind(3, name);
        line.bind(4, static_cast<int64_t>(item.quantity));
        line.bind(5, item.purchasePrice.toDouble());
        line.bind(6, item.unitCost.toDouble());
        line.bind(7, item.totalCost.toDouble());
        line.step();
        // A statement has to be reset before it can take new values and run for the next line.
        line.reset();
        stock.bind(1, static_cast<int64_t>(item.quantity));
        stock.bind(2, static_cast<int64_t>(item.productId));
        stock.step();
        stock.reset();
        movement.bind(1, static_cast<int64_t>(item.productId));
        movement.bind(2, static_cast<int64_t>(item.quantity));
        movement.bind(3, static_cast<int64_t>(id));
        movement.bind(4, when);
        movement.step();
        movement.reset();
    }
    return id;
}

void saveFiftyRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    const Purchase bill = benchBill(50, 2);
    RawSave statements;
    for (auto _ : state) {
        // One transaction per saved bill, so the cost of the commit is inside the measured time.
        // If saveRaw() throws, the destructor rolls the unfinished bill back.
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
    // Saved once outside the timing. The returned id makes the updates below address this stored
    // bill.
    bill.id = store.addPurchaseWithItems(bill);
    int quantity = 2;
    for (auto _ : state) {
        // The quantity must differ from the stored one on every pass, or there would be no stock
        // difference to move. The first pass goes from 2 to 3, making a line cost 37.5.
        ++quantity;
        for (PurchaseItem& item : bill.items) {
            item.quantity = quantity;
            item.totalCost = item.unitCost.times(static_cast<qint64>(quantity));
        }
        store.updatePurchaseWithItems(bill);
    }
}

void editFiftyRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    Purchase bill = benchBill(50, 2);
    int64_t id = 0;
    {
        // The inner scope ends the transaction and the insert statements before the edit's own
        // statements are prepared and the timing starts.
        RawSave statements;
        SQLite::Transaction transaction(db);
        id = saveRaw(db, statements, bill);
        transaction.commit();
    }
    bench::RawStatement readLines("SELECT productId, quantity FROM purchase_items WHERE purchaseId = ?");
    // Sets the three amounts and isSynced; the other header columns keep what saveRaw() stored.
    bench::RawStatement header(
        "UPDATE purchases SET subtotal = ?, totalAmount = ?, dueAmount = ?, isSynced = 0 WHERE id = ?");
    bench::RawStatement dropLines("DELETE FROM purchase_items WHERE purchaseId = ?");
    bench::RawStatement line(
        "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, purchasePrice, discount, "
        "taxPercentage, taxAmount, unitCost, totalCost, isSynced) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?, 0)");
    bench::RawStatement stock("UPDATE products SET quantity = quantity + ? WHERE id = ?");
    bench::RawStatement movement(
        "INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, isSynced) "
        "VALUES (?, ?, 'purchase', ?, NULL, ?, 0)");
    // Taken once, so formatting the time is not measured and the movements of all passes carry the
    // same text.
    const std::string when = IsoDateTime::now().toStdString();
    int quantity = 2;
    for (auto _ : state) {
        ++quantity;
        SQLite::Transaction transaction(db);
        std::unordered_map<int64_t, int64_t> before;
        readLines.bind(1, static_cast<int64_t>(id));
        while (readLines.step()) {
            // Adds up instead of assigning, so a product standing on several stored lines would be
            // counted with its whole quantity. This read must come before the DELETE below, which
            // removes the old quantities.
            before[readLines.integer(0)] += readLines.integer(1);
        }
        readLines.reset();
        // Repeats the price and line count of benchBill(): a quantity of 3 gives 12.5 * 3 * 50 =
        // 1875. Changing either there means changing it here.
        const double total = 12.5 * quantity * 50;
        header.bind(1, static_cast<double>(total));
        header.bind(2, static_cast<double>(total));
        header.bind(3, static_cast<double>(total));
        header.bind(4, static_cast<int64_t>(id));
        header.step();
        header.reset();
        dropLines.bind(1, static_cast<int64_t>(id));
        dropLines.step();
        dropLines.reset();
        for (const PurchaseItem& item : bill.items) {
            const std::string name = item.productName.toStdString();
            line.bind(1, static_cast<int64_t>(id));
            line.bind(2, static_cast<int64_t>(item.productId));
            line.bind(3, name);
            line.bind(4, static_cast<int64_t>(quantity));
            line.bind(5, item.purchasePrice.toDouble());
            line.bind(6, item.unitCost.toDouble());
            // Computed from the running quantity, because the items in bill still hold the
            // quantity of 2 they were made with.
            line.bind(7, item.unitCost.times(static_cast<qint64>(quantity)).toDouble());
            line.step();
            line.reset();
            // The difference between new and stored quantity: 3 - 2 = 1 on the first pass. A
            // product missing from the map counts as 0, so its full quantity would be added. This
            // relies on one line per product, as benchBill() makes them.
            const int64_t change = quantity - before[item.productId];
            stock.bind(1, static_cast<int64_t>(change));
            stock.bind(2, static_cast<int64_t>(item.productId));
            stock.step();
            stock.reset();
            movement.bind(1, static_cast<int64_t>(item.productId));
            movement.bind(2, static_cast<int64_t>(change));
            movement.bind(3, static_cast<int64_t>(id));
            movement.bind(4, when);
            movement.step();
            movement.reset();
        }
        transaction.commit();
    }
}

// No account: a holder's load reads the store and pushes nothing.
void withoutAccount() {
    // Runs once per process, however many benchmarks call it. Test mode points QStandardPaths at
    // separate test locations, and the store in memory takes the place of the secure store. The
    // callers do this before they create a holder.
    static const bool set = [] {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setInstance(std::make_unique<MemorySecureStore>());
        return true;
    }();
    benchmark::DoNotOptimize(set);
}

// Shared by the purchase and supplier lists through their common base. The coroutine keeps a
// reference, so the holder that owns the rows must outlive the task.
QCoro::Task<void> loadSyncedRows(SyncedListBase& rows) {
    co_await rows.load();
}

QCoro::Task<void> loadPurchaseList(PurchaseProvider& holder) {
    // Returns the inner task directly, without a coroutine frame of its own.
    return loadSyncedRows(holder.syncedRows());
}

qsizetype purchaseRows(const PurchaseProvider& holder) {
    return holder.purchases().size();
}

void purchaseListLoadStore(benchmark::State& state) {
    withoutAccount();
    // One holder serves all iterations of a call, so later passes load into a holder that is
    // already filled.
    PurchaseProvider holder;
    bench::listLoadThroughReader<PurchaseProvider>(state, holder, &loadPurchaseList, &purchaseRows);
}

// The same read as allPurchasesRaw(), with the row count added as a counter.
void purchaseListLoadRaw(benchmark::State& state) {
    RawPurchaseRead raw;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<RawPurchase> purchases = raw.read();
        // Overwritten on each pass; the counter reports the count of the last one.
        rows = purchases.size();
        benchmark::DoNotOptimize(purchases.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void purchaseListInterfaceBlock(benchmark::State& state) {
    withoutAccount();
    // Hands over a function that makes a holder instead of a finished one, so the helper can open
    // the list on a holder that has loaded nothing yet.
    bench::listOpenInterfaceBlock<PurchaseProvider>(
        state, [] { return std::make_unique<PurchaseProvider>(); }, &loadPurchaseList, &purchaseRows);
}

QCoro::Task<void> loadSupplierList(SupplierProvider& holder) {
    return loadSyncedRows(holder.syncedRows());
}

qsizetype supplierRows(const SupplierProvider& holder) {
    return holder.suppliers().size();
}

void supplierListLoadStore(benchmark::State& state) {
    withoutAccount();
    SupplierProvider holder;
    bench::listLoadThroughReader<SupplierProvider>(state, holder, &loadSupplierList, &supplierRows);
}

void supplierListInterfaceBlock(benchmark::State& state) {
    withoutAccount();
    bench::listOpenInterfaceBlock<SupplierProvider>(
        state, [] { return std::make_unique<SupplierProvider>(); }, &loadSupplierList, &supplierRows);
}

// The product picker of the purchase and return dialogs: the catalogue and its keys read on the
// reader's thread, then taken by the picker, as the dialogs do.
QCoro::Task<void> loadPicker(ProductSuggestions& picker) {
    // The picker is touched only after the read has finished, and it must stay alive until then.
    // If the read throws, take() is not reached and the picker keeps what it had.
    ProductSuggestions::Catalogue catalogue = co_await ProductSuggestions::read();
    picker.take(std::move(catalogue));
}

qsizetype pickerRows(const ProductSuggestions& picker) {
    return picker.products().size();
}

void productPickerLoadStore(benchmark::State& state) {
    // Needs no withoutAccount(): the load goes through read() and take() and involves no synced
    // list.
    ProductSuggestions picker;
    bench::listLoadThroughReader<ProductSuggestions>(state, picker, &loadPicker, &pickerRows);
}

// The floor of the picker's load: what a line is picked by read into plain rows, and each product's
// key (its name and SKU lower-cased, kept apart by a character nobody types) made in plain C++.
void productPickerLoadRaw(benchmark::State& state) {
    struct RawPickable {
        int64_t id = 0;
        std::string name, sku;
        int64_t quantity = 0;
        double purchasePrice = 0;
    };
    bench::RawStatement all("SELECT id, name, sku, quantity, purchasePrice FROM products");
    for (auto _ : state) {
        // The rewind stands at the start of the pass, so it is harmless on the first one and
        // restarts the query on the later ones.
        all.reset();
        std::vector<RawPickable> rows;
        std::vector<std::string> keys;
        // Sized from the benchmark shop's product count, which avoids regrowing both vectors while
        // rows arrive.
        rows.reserve(static_cast<size_t>(bench::shop().size.products));
        keys.reserve(static_cast<size_t>(bench::shop().size.products));
        while (all.step()) {
            RawPickable row{all.integer(0), all.text(1), all.text(2), all.integer(3), all.real(4)};
            std::string key;
            key.reserve(row.name.size() + 1 + row.sku.size());
            // "Green Tea" with "SKU-01" ends up as "green tea", the separator, then "sku-01".
            // Without the separator a search for "teasku" would match across the end of the name
            // and the start of the SKU.
            key.append(row.name).append(1, '\x1f').append(row.sku);
            for (char& c : key) {
                // The cast to unsigned char is required, since passing a negative char to
                // std::tolower is undefined. The conversion goes byte by byte, so letters that
                // take several bytes in UTF-8 are not lower-cased as letters.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            keys.push_back(std::move(key));
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(keys.data());
    }
}

void productPickerInterfaceBlock(benchmark::State& state) {
    bench::listOpenInterfaceBlock<ProductSuggestions>(
        state, [] { return std::make_unique<ProductSuggestions>(); }, &loadPicker, &pickerRows);
}

// One keystroke in the purchase list's search over every purchase, loaded once.
void purchaseSearchKeystroke(benchmark::State& state) {
    // Static, so that repeated calls by the benchmark library reuse the loaded list instead of
    // loading it again.
    static bench::RunKept<PurchaseProvider> purchases;
    if (!purchases) {
        // No account: the load reads the store and leaves everything unsent.
        withoutAccount();
        purchases.keep(std::make_unique<PurchaseProvider>()).init();
        // Blocks until the load is done, so the loop below searches a full list.
        QCoro::waitFor(purchases->loadPurchases());
    }
    const QStringList typed{QStringLiteral("po-00"), QStringLiteral("po-000"), QStringLiteral("po-0001"),
                            QStringLiteral("unpaid"), QStringLiteral("acme")};
    qsizetype n = 0;
    for (auto _ : state) {
        // Cycles through the five texts, so two searches in a row differ and each pass sets a new
        // query.
        purchases->setSearchQuery(typed.at(n++ % typed.size()));
        benchmark::DoNotOptimize(purchases->filteredCount());
    }
    state.counters["purchases"] = static_cast<double>(purchases->purchases().size());
}

// One keystroke in the purchase dialog's product field over every product, loaded once.
void productSuggestionKeystroke(benchmark::State& state) {
    static bench::RunKept<ProductSuggestions> products;
    if (!products) {
        // keep() hands back the stored object, which is loaded here before the first keystroke is
        // timed.
        QCoro::waitFor(loadPicker(products.keep(std::make_unique<ProductSuggestions>())));
    }
    const QStringList typed{QStringLiteral("s"), QStringLiteral("sku-01"), QStringLiteral("tea"),
                            QStringLiteral("500"), QStringLiteral("fresh")};
    qsizetype n = 0;
    for (auto _ : state) {
        // Unlike the purchase search, the result comes back from the call itself, so no second
        // call is needed to obtain it.
        benchmark::DoNotOptimize(products->match(typed.at(n++ % typed.size())));
    }
    state.counters["products"] = static_cast<double>(products->products().size());
}
} // namespace

// The two sides of a comparison share the name before the slash, which keeps them together when
// results are filtered by name.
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
// Timed by the clock on the wall: the store's loads run on the database reader's thread.
BENCHMARK(purchaseListLoadStore)
    ->Name("PurchaseListLoad/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The raw side works on the calling thread but uses the wall clock as well, so both sides are
// measured by the same clock.
BENCHMARK(purchaseListLoadRaw)->Name("PurchaseListLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed iteration count replaces the library's own search for one, so the list is opened a
// small, known number of times.
BENCHMARK(purchaseListInterfaceBlock)
    ->Name("PurchaseListInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(supplierListLoadStore)
    ->Name("SupplierListLoad/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The supplier floor again, under the list's name and on the wall clock, to stand beside
// SupplierListLoad/store.
BENCHMARK(allSuppliersRaw)->Name("SupplierListLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(supplierListInterfaceBlock)
    ->Name("SupplierListInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(productPickerLoadStore)
    ->Name("ProductPickerLoad/store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(productPickerLoadRaw)->Name("ProductPickerLoad/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(productPickerInterfaceBlock)
    ->Name("ProductPickerInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(purchaseSearchKeystroke)->Name("PurchaseSearchKeystroke")->Unit(benchmark::kMillisecond);
BENCHMARK(productSuggestionKeystroke)->Name("ProductSuggestionKeystroke")->Unit(benchmark::kMillisecond);

// The program's own entry point in place of BENCHMARK_MAIN(); the result of bench::run() becomes
// the exit code.
int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
