// The count of rows still to send (the sync button's number) and the list of unsynced orders, each
// beside raw SQL doing the same work.
#include "bench_support.h"
#include "services/order_service.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
const QStringList syncedTables{QStringLiteral("products"),
                               QStringLiteral("customers"),
                               QStringLiteral("suppliers"),
                               QStringLiteral("employees"),
                               QStringLiteral("categories"),
                               QStringLiteral("orders"),
                               QStringLiteral("purchases"),
                               QStringLiteral("shifts"),
                               QStringLiteral("settings"),
                               QStringLiteral("generated_barcodes"),
                               QStringLiteral("sims"),
                               QStringLiteral("sim_packages"),
                               QStringLiteral("digital_accounts"),
                               QStringLiteral("digital_transactions"),
                               QStringLiteral("cash_transactions"),
                               QStringLiteral("users"),
                               QStringLiteral("supplier_payments"),
                               QStringLiteral("supplier_credit_notes"),
                               QStringLiteral("supplier_returns"),
                               QStringLiteral("stock_movements")};

void pendingCountStore(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(DatabaseService::instance().pendingSyncCount());
    }
}

void pendingCountRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString& table : syncedTables) {
            SQLite::Statement count(db,
                                    ("SELECT COUNT(*) FROM " + table + " WHERE isSynced = 0").toStdString());
            count.executeStep();
            total += count.getColumn(0).getInt64();
        }
        SQLite::Statement queued(db, "SELECT COUNT(*) FROM pending_deletes");
        queued.executeStep();
        total += queued.getColumn(0).getInt64();
        benchmark::DoNotOptimize(total);
    }
}
} // namespace

BENCHMARK(pendingCountStore)->Name("PendingSyncCount/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(pendingCountRaw)->Name("PendingSyncCount/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
