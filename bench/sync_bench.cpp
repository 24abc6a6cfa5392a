// The count of rows still to send (the sync button's number) beside its floor doing the same work.
#include "bench_support.h"

namespace {
// Each name is pasted into a count filtered on isSynced, so a table listed here must have that
// column.
const char* const syncedTables[] = {"products",
                                    "customers",
                                    "suppliers",
                                    "employees",
                                    "categories",
                                    "orders",
                                    "purchases",
                                    "shifts",
                                    "settings",
                                    "generated_barcodes",
                                    "sims",
                                    "sim_packages",
                                    "digital_accounts",
                                    "digital_transactions",
                                    "cash_transactions",
                                    "users",
                                    "supplier_payments",
                                    "supplier_credit_notes",
                                    "supplier_returns",
                                    "stock_movements"};

void pendingCountStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(DatabaseService::instance().pendingSyncCount());
    }
}

void pendingCountRaw(benchmark::State& state) {
    // Held by pointer, so growing the vector moves pointers and leaves each prepared statement
    // where it is.
    std::vector<std::unique_ptr<bench::RawStatement>> counts;
    for (const char* table : syncedTables) {
        // SQLite cannot bind a table name as a parameter, so each table needs its own statement
        // text.
        counts.push_back(std::make_unique<bench::RawStatement>(std::string("SELECT COUNT(*) FROM ") + table +
                                                               " WHERE isSynced = 0"));
    }
    // Rows here carry no filter: each one counts as pending.
    counts.push_back(std::make_unique<bench::RawStatement>("SELECT COUNT(*) FROM pending_deletes"));
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& count : counts) {
            // COUNT(*) gives one row even for an empty table, so a single step is enough. With 3
            // products, 2 orders and 1 delete pending, the total is 6.
            if (count->step()) {
                total += count->integer(0);
            }
            // The single step leaves the statement on its row; without the reset, the next pass
            // would step to the end and add nothing.
            count->reset();
        }
        benchmark::DoNotOptimize(total);
    }
}
} // namespace

BENCHMARK(pendingCountStore)->Name("PendingSyncCount/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(pendingCountRaw)->Name("PendingSyncCount/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
