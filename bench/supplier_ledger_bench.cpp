// The supplier ledger: one supplier's ledger as the ledger screen loads it (its bills with their
// lines, payments, credit notes, returns with their lines, the balance and the statement), the
// balance alone, and the push's read of the unsynced ledger rows grouped by supplier, each beside
// raw SQL on the same file (statements prepared once, values read into plain C++ types).
#include "bench_support.h"
#include "models/supplier_ledger_model.h"
#include "providers/supplier_ledger_provider.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"

#include <QCoroTask>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Suppliers visited by the load and balance cases, drawn with a fixed seed.
std::vector<int64_t> ledgerSuppliers() {
    // Both sides of a comparison call this, and the fixed seed gives them the same suppliers in
    // the same order, so neither gets lighter ledgers than the other. An id may be drawn more than
    // once.
    QRandomGenerator random(77);
    std::vector<int64_t> ids(512);
    for (int64_t& id : ids) {
        // bounded(n) returns 0 to n - 1, so adding 1 gives ids from 1 to the supplier count: with
        // 2,000 suppliers, 0 becomes 1 and 1,999 becomes 2,000.
        id = 1 + static_cast<int64_t>(random.bounded(bench::shop().size.suppliers));
    }
    return ids;
}

// Money is summed as whole hundredths so that long sums gather no floating-point drift. Rounding
// matters: 19.99 * 100 is slightly below 1999 in a double, and a plain cast would cut it to 1998.
// Halves round away from zero, so negative amounts mirror positive ones.
int64_t paisaOf(double amount) {
    return static_cast<int64_t>(std::llround(amount * 100.0));
}

// Filled member by member in loadLedgerRaw, so the member order here is free to differ from the
// column order of the SELECT.
struct RawBill {
    int64_t id = 0, serverId = 0, supplierId = 0;
    std::string supplierName, purchaseDate, reference, status, paymentStatus, description, createdOn;
    double orderTax = 0, discount = 0, shipping = 0, subtotal = 0, totalAmount = 0, paidAmount = 0, dueAmount = 0;
    int64_t active = 0, isSynced = 0;
    // Filled by position in a braced list: three integers, the name, then six reals. Swapping two
    // members of the same type would still compile and put values in the wrong place.
    struct Line {
        int64_t id = 0, productId = 0, quantity = 0;
        std::string productName;
        double purchasePrice = 0, discount = 0, taxPercentage = 0, taxAmount = 0, unitCost = 0, totalCost = 0;
    };
    std::vector<Line> lines;
};

// isSynced sits with the other integers although it is the last column read, so rawPaymentOf has
// to pass it out of column order.
struct RawPayment {
    int64_t id = 0, serverId = 0, supplierId = 0, purchaseId = 0, isSynced = 0;
    double amount = 0;
    std::string paymentDate, method, reference, note, createdOn;
};

struct RawNote {
    int64_t id = 0, serverId = 0, supplierId = 0, returnId = 0, isSynced = 0;
    double amount = 0;
    std::string noteDate, reason, reference, status, createdOn;
};

struct RawReturn {
    int64_t id = 0, serverId = 0, supplierId = 0, purchaseId = 0, isSynced = 0;
    double totalAmount = 0;
    std::string reference, returnDate, settlement, status, note, createdOn;
    struct Line {
        int64_t id = 0, productId = 0, quantity = 0;
        std::string productName;
        double unitCost = 0, totalCost = 0;
    };
    std::vector<Line> lines;
};

// The kind is 0 for a bill, 1 for a payment, 2 for a credit note and 3 for a return. The amount is
// signed: bills are positive, payments and open notes negative.
struct RawEntry {
    int kind = 0;
    std::string date;
    int64_t paisa = 0;
};

// The floor's statements of one ledger, prepared once.
struct RawLedgerReads {
    // The columns are read by number in loadLedgerRaw, so adding or moving one here means
    // renumbering the reads there.
    bench::RawStatement bills{"SELECT id, serverId, supplierId, supplierName, purchaseDate, reference, orderTax, discount, "
                              "shipping, status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, "
                              "status_, createdOn, isSynced FROM purchases WHERE supplierId = ? ORDER BY createdOn DESC"};
    // One query fetches the lines of all the supplier's bills, instead of one query per bill.
    // Ordering by purchaseId and then id means each bill receives its lines in id order.
    bench::RawStatement billLines{"SELECT id, purchaseId, productId, productName, quantity, purchasePrice, discount, "
                                  "taxPercentage, taxAmount, unitCost, totalCost FROM purchase_items WHERE purchaseId IN "
                                  "(SELECT id FROM purchases WHERE supplierId = ?) ORDER BY purchaseId, id"};
    bench::RawStatement payments{"SELECT id, serverId, supplierId, purchaseId, amount, paymentDate, method, reference, "
                                 "note, createdOn, isSynced FROM supplier_payments WHERE supplierId = ? ORDER BY id DESC"};
    bench::RawStatement notes{"SELECT id, serverId, supplierId, returnId, amount, noteDate, reason, reference, status, "
                              "createdOn, isSynced FROM supplier_credit_notes WHERE supplierId = ? ORDER BY id DESC"};
    bench::RawStatement returns{"SELECT id, serverId, supplierId, purchaseId, reference, returnDate, totalAmount, "
                                "settlement, status, note, createdOn, isSynced FROM supplier_returns WHERE supplierId = ? "
                                "ORDER BY id DESC"};
    // Unlike the bill lines, these are fetched one return at a time: rawReturnOf binds the
    // return's id and runs this once for each return row.
    bench::RawStatement returnLines{"SELECT id, returnId, productId, productName, quantity, unitCost, totalCost FROM "
                                    "supplier_return_items WHERE returnId = ? ORDER BY id"};
};

struct RawBalance {
    int64_t purchased = 0, due = 0, paid = 0, credit = 0;
};

struct RawBalanceReads {
    bench::RawStatement bills{"SELECT totalAmount, dueAmount FROM purchases WHERE supplierId = ?"};
    bench::RawStatement payments{"SELECT amount FROM supplier_payments WHERE supplierId = ?"};
    // Notes in another status add nothing to the credit, which matches the zero amount they get in
    // the statement built by loadLedgerRaw.
    bench::RawStatement notes{"SELECT amount FROM supplier_credit_notes WHERE supplierId = ? AND status = 'Open'"};

    // Runs the three statements one after another and adds each row in paisa: bills of 100.50 and
    // 49.50 give 10050 + 4950 = 15000 purchased. A supplier without rows gets zeros. The totals
    // are kept apart; nothing is subtracted here.
    RawBalance of(int64_t supplierId) {
        RawBalance balance;
        bills.bind(1, supplierId);
        while (bills.step()) {
            balance.purchased += paisaOf(bills.real(0));
            balance.due += paisaOf(bills.real(1));
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so
        // without this the next call could not bind its supplier.
        bills.reset();
        payments.bind(1, supplierId);
        while (payments.step()) {
            balance.paid += paisaOf(payments.real(0));
        }
        payments.reset();
        notes.bind(1, supplierId);
        while (notes.step()) {
            balance.credit += paisaOf(notes.real(0));
        }
        notes.reset();
        return balance;
    }
};

// Needs a statement standing on a row whose columns follow the payments SELECT. Column 10 comes
// before 4 because the struct keeps its integers together. The ledger and the pending read both
// use this, so their column lists must stay identical.
RawPayment rawPaymentOf(const bench::RawStatement& row) {
    return RawPayment{row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(10), row.real(4),
                      row.text(5),    row.text(6),    row.text(7),    row.text(8),    row.text(9)};
}

// The layout mirrors the payment's, but column 3 is the return's id and column 8 the status that
// decides whether the note counts.
RawNote rawNoteOf(const bench::RawStatement& row) {
    return RawNote{row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(10), row.real(4),
                   row.text(5),    row.text(6),    row.text(7),    row.text(8),    row.text(9)};
}

// Reads the return's own columns first, then runs the lines query for its id. The outer statement
// is still in the middle of its rows, so the lines need a statement of their own.
RawReturn rawReturnOf(const bench::RawStatement& row, bench::RawStatement& lines) {
    RawReturn back{row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(11), row.real(6),
                   row.text(4),    row.text(5),    row.text(7),    row.text(8),    row.text(9),     row.text(10), {}};
    lines.bind(1, back.id);
    while (lines.step()) {
        // The name is column 3 and the quantity column 4, but the struct wants the quantity first.
        // Column 1, the return's id, is skipped because the query is already limited to it.
        back.lines.push_back({lines.integer(0), lines.integer(2), lines.integer(4), lines.text(3), lines.real(5),
                              lines.real(6)});
    }
    // Makes the statement ready to be bound to the next return.
    lines.reset();
    return back;
}

void loadLedgerStore(benchmark::State& state) {
    SupplierLedgerProvider ledger;
    // Done before the loop so that setting up the provider is not timed.
    ledger.init();
    const std::vector<int64_t> suppliers = ledgerSuppliers();
    size_t next = 0;
    for (auto _ : state) {
        // Every read is local, so the load ends without waiting.
        QCoro::Task<void> load = ledger.loadLedger(suppliers[next++ % suppliers.size()]);
        // A QCoro task starts running when it is called, so with nothing to wait for, the history
        // is already in place here. If the load ever suspended, this would count before it had
        // finished.
        benchmark::DoNotOptimize(ledger.history().size());
    }
}

// Statements are prepared before the loop and stay out of the timing, while the vectors and the
// map are built anew in each pass, so their allocations are timed.
void loadLedgerRaw(benchmark::State& state) {
    RawLedgerReads reads;
    RawBalanceReads balanceReads;
    const std::vector<int64_t> suppliers = ledgerSuppliers();
    size_t next = 0;
    for (auto _ : state) {
        const int64_t supplierId = suppliers[next++ % suppliers.size()];
        std::vector<RawBill> bills;
        // Maps a bill's id to its index in bills. An index stays right when the vector grows and
        // moves its elements; a pointer would not.
        std::unordered_map<int64_t, size_t> positions;
        reads.bills.bind(1, supplierId);
        while (reads.bills.step()) {
            const bench::RawStatement& r = reads.bills;
            RawBill bill;
            bill.id = r.integer(0);
            bill.serverId = r.integer(1);
            bill.supplierId = r.integer(2);
            bill.supplierName = r.text(3);
            bill.purchaseDate = r.text(4);
            bill.reference = r.text(5);
            bill.orderTax = r.real(6);
            bill.discount = r.real(7);
            bill.shipping = r.real(8);
            bill.status = r.text(9);
            bill.paymentStatus = r.text(10);
            bill.description = r.text(11);
            bill.subtotal = r.real(12);
            bill.totalAmount = r.real(13);
            bill.paidAmount = r.real(14);
            bill.dueAmount = r.real(15);
            bill.active = r.integer(16);
            bill.createdOn = r.text(17);
            bill.isSynced = r.integer(18);
            // Taken before the push, so the size is the index the bill is about to get: the first
            // bill gets 0, the second 1.
            positions.emplace(bill.id, bills.size());
            bills.push_back(std::move(bill));
        }
        reads.bills.reset();
        reads.billLines.bind(1, supplierId);
        while (reads.billLines.step()) {
            const bench::RawStatement& r = reads.billLines;
            const auto found = positions.find(r.integer(1));
            // Lines whose bill was not loaded are skipped rather than given a new entry.
            if (found != positions.end()) {
                bills[found->second].lines.push_back({r.integer(0), r.integer(2), r.integer(4), r.text(3), r.real(5),
                                                      r.real(6), r.real(7), r.real(8), r.real(9), r.real(10)});
            }
        }
        reads.billLines.reset();
        std::vector<RawPayment> payments;
        reads.payments.bind(1, supplierId);
        while (reads.payments.step()) {
            payments.push_back(rawPaymentOf(reads.payments));
        }
        reads.payments.reset();
        std::vector<RawNote> notes;
        reads.notes.bind(1, supplierId);
        while (reads.notes.step()) {
            notes.push_back(rawNoteOf(reads.notes));
        }
        reads.notes.reset();
        std::vector<RawReturn> returns;
        reads.returns.bind(1, supplierId);
        while (reads.returns.step()) {
            returns.push_back(rawReturnOf(reads.returns, reads.returnLines));
        }
        reads.returns.reset();
        // The balance runs its own queries instead of adding up the vectors above, so the cost of
        // those reads is part of the time.
        const RawBalance balance = balanceReads.of(supplierId);
        // The statement: one entry per record, newest first, equal dates in their collected order.
        std::vector<RawEntry> entries;
        // Each record gives exactly one entry, so 3 bills, 2 payments, 1 note and 1 return reserve
        // 7 and the vector never grows while filling.
        entries.reserve(bills.size() + payments.size() + notes.size() + returns.size());
        for (const RawBill& bill : bills) {
            entries.push_back({0, bill.purchaseDate, paisaOf(bill.totalAmount)});
        }
        for (const RawPayment& payment : payments) {
            entries.push_back({1, payment.paymentDate, -paisaOf(payment.amount)});
        }
        for (const RawNote& note : notes) {
            // A note that is not open still appears in the statement, but with 0, so it does not
            // lower what is owed.
            entries.push_back({2, note.noteDate, note.status == "Open" ? -paisaOf(note.amount) : 0});
        }
        for (const RawReturn& back : returns) {
            // A return carries no amount of its own here, whatever its total.
            entries.push_back({3, back.returnDate, 0});
        }
        // Stability decides ties: entries were collected as bills, payments, notes, returns, so on
        // one date a bill stays ahead of its payment. Dates compare as text, which gives time
        // order only while they are stored largest unit first.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const RawEntry& a, const RawEntry& b) { return a.date > b.date; });
        benchmark::DoNotOptimize(entries.size() + static_cast<size_t>(balance.purchased));
    }
}

void balanceStore(benchmark::State& state) {
    LocalSupplierLedgerService::instance().init();
    const std::vector<int64_t> suppliers = ledgerSuppliers();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalSupplierLedgerService::instance().getBalance(suppliers[next++ % suppliers.size()]));
    }
}

void balanceRaw(benchmark::State& state) {
    RawBalanceReads reads;
    const std::vector<int64_t> suppliers = ledgerSuppliers();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reads.of(suppliers[next++ % suppliers.size()]));
    }
}

// Makes five payments of each of the first 2,000 suppliers unsynced (10,000 rows), once.
void makePendingRows() {
    // Both pending cases call this, and the benchmark library may enter a case several times while
    // it settles the iteration count; the flag keeps the updates to one run.
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    SQLite::Database& db = DatabaseService::instance().database();
    // Everything is marked synced first, so that the payments picked below are the only pending
    // rows, whatever the flags were before.
    db.exec("UPDATE supplier_payments SET isSynced = 1");
    db.exec("UPDATE supplier_credit_notes SET isSynced = 1");
    db.exec("UPDATE supplier_returns SET isSynced = 1");
    // The inner query numbers each supplier's payments from 1 by id, and the outer one keeps
    // numbers 1 to 5. The nesting is needed because a window function cannot be used in the WHERE
    // of its own query. A supplier with three payments gives only three.
    db.exec("UPDATE supplier_payments SET isSynced = 0 WHERE id IN (SELECT id FROM (SELECT id, row_number() OVER "
            "(PARTITION BY supplierId ORDER BY id) AS n FROM supplier_payments WHERE supplierId <= 2000) WHERE n <= 5)");
    // Prints the real count, since suppliers with fewer than five payments leave it below 10,000.
    std::printf("Pending ledger rows: %lld\n",
                static_cast<long long>(db.execAndGet("SELECT COUNT(*) FROM supplier_payments WHERE isSynced = 0").getInt64()));
}

void pendingGroupsStore(benchmark::State& state) {
    makePendingRows();
    LocalSupplierLedgerService::instance().init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LocalSupplierLedgerService::instance().pendingBySupplier());
    }
}

void pendingGroupsRaw(benchmark::State& state) {
    makePendingRows();
    // Same columns in the same order as the ledger's payments query, so that rawPaymentOf fits
    // both.
    bench::RawStatement payments("SELECT id, serverId, supplierId, purchaseId, amount, paymentDate, method, reference, "
                                 "note, createdOn, isSynced FROM supplier_payments WHERE isSynced = 0 ORDER BY id");
    bench::RawStatement notes("SELECT id, serverId, supplierId, returnId, amount, noteDate, reason, reference, status, "
                              "createdOn, isSynced FROM supplier_credit_notes WHERE isSynced = 0 ORDER BY id");
    bench::RawStatement returns("SELECT id, serverId, supplierId, purchaseId, reference, returnDate, totalAmount, "
                                "settlement, status, note, createdOn, isSynced FROM supplier_returns WHERE isSynced = 0 "
                                "ORDER BY id");
    bench::RawStatement returnLines("SELECT id, returnId, productId, productName, quantity, unitCost, totalCost FROM "
                                    "supplier_return_items WHERE returnId = ? ORDER BY id");
    // UNION drops repeats, so a supplier pending in several tables is looked up once. Suppliers
    // without a server id are left out, and their group keeps an empty one.
    bench::RawStatement suppliers("SELECT id, serverId FROM suppliers WHERE serverId IS NOT NULL AND id IN (SELECT "
                                  "supplierId FROM supplier_payments WHERE isSynced = 0 UNION SELECT supplierId FROM "
                                  "supplier_credit_notes WHERE isSynced = 0 UNION SELECT supplierId FROM "
                                  "supplier_returns WHERE isSynced = 0)");
    // Bills without a server id are kept, unlike suppliers and products, so the map can tell a
    // bill known but not yet numbered from one that was not found.
    bench::RawStatement bills("SELECT id, serverId FROM purchases WHERE id IN (SELECT purchaseId FROM "
                              "supplier_payments WHERE isSynced = 0 UNION SELECT purchaseId FROM supplier_returns "
                              "WHERE isSynced = 0)");
    bench::RawStatement products("SELECT id, serverId FROM products WHERE serverId IS NOT NULL AND id IN (SELECT "
                                 "i.productId FROM supplier_return_items i JOIN supplier_returns r ON r.id = i.returnId "
                                 "WHERE r.isSynced = 0)");
    // Covers pending notes whose return has already been sent; returns still pending are read in
    // full above.
    bench::RawStatement sentReturns("SELECT id, serverId FROM supplier_returns WHERE isSynced = 1 AND id IN (SELECT "
                                    "returnId FROM supplier_credit_notes WHERE isSynced = 0)");
    struct Group {
        int64_t supplierId = 0;
        std::optional<int64_t> serverId;
        std::vector<RawPayment> payments;
        std::vector<RawNote> notes;
        std::vector<RawReturn> returns;
    };
    for (auto _ : state) {
        std::vector<Group> groups;
        std::unordered_map<int64_t, size_t> groupOf;
        // Finds or creates a supplier's group. Supplier 7 first gets index 0, supplier 9 gets 1,
        // and 7 again finds 0 and adds nothing. The returned reference holds only until the next
        // call, because a push may move the groups; each caller uses it at once.
        const auto groupFor = [&](int64_t supplierId) -> Group& {
            auto [found, added] = groupOf.emplace(supplierId, groups.size());
            if (added) {
                groups.push_back(Group{supplierId, std::nullopt, {}, {}, {}});
            }
            return groups[found->second];
        };
        while (payments.step()) {
            RawPayment payment = rawPaymentOf(payments);
            groupFor(payment.supplierId).payments.push_back(std::move(payment));
        }
        payments.reset();
        while (notes.step()) {
            RawNote note = rawNoteOf(notes);
            groupFor(note.supplierId).notes.push_back(std::move(note));
        }
        notes.reset();
        while (returns.step()) {
            RawReturn back = rawReturnOf(returns, returnLines);
            groupFor(back.supplierId).returns.push_back(std::move(back));
        }
        returns.reset();
        while (suppliers.step()) {
            const auto found = groupOf.find(suppliers.integer(0));
            if (found != groupOf.end()) {
                // The query filters out NULL server ids, so a plain integer read is enough here.
                groups[found->second].serverId = suppliers.integer(1);
            }
        }
        suppliers.reset();
        std::unordered_map<int64_t, std::optional<int64_t>> billIds;
        while (bills.step()) {
            billIds.emplace(bills.integer(0), bills.optionalInteger(1));
        }
        bills.reset();
        std::unordered_map<int64_t, std::optional<int64_t>> otherIds;
        for (bench::RawStatement* ids : {&products, &sentReturns}) {
            while (ids->step()) {
                otherIds.emplace(ids->integer(0), ids->optionalInteger(1));
            }
            ids->reset();
        }
        benchmark::DoNotOptimize(groups.size() + billIds.size() + otherIds.size());
    }
}

} // namespace

BENCHMARK(loadLedgerStore)->Name("LoadLedger/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(loadLedgerRaw)->Name("LoadLedger/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(balanceStore)->Name("Balance/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(balanceRaw)->Name("Balance/raw")->Unit(benchmark::kMicrosecond);
// Registered after the ledger and balance cases, so in the default order the sync flags are
// rewritten only once those have run.
BENCHMARK(pendingGroupsStore)->Name("PendingGroups10k/store")->Unit(benchmark::kMillisecond);
BENCHMARK(pendingGroupsRaw)->Name("PendingGroups10k/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
