// The till's reload of SIMs, packages and digital accounts after a sale (the holders reading their
// lists from the store) beside the SQLite C API reading the same rows into plain values with its
// statements prepared once; and the packages offered on each SIM, as the till's service dialog builds
// them, at the dataset's size and at a large one (its goal: well under a frame, 16 ms).
#include "bench_support.h"
#include "providers/digital_banking_provider.h"
#include "providers/service_module_provider.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// One row of sims. The raw benchmark fills it by position from a braced list, so the field order
// has to follow the column order of its SELECT; moving a field means moving the column and its
// index too.
struct PlainSim {
    std::int64_t id = 0;
    std::optional<std::int64_t> serverId;
    std::string name;
    std::optional<std::string> number;
    double balance = 0;
    double loadAmount = 0;
    double salePrice = 0;
    double margin = 0;
    std::string createdOn;
    std::int64_t isSynced = 0;
};

// One row of sim_packages, filled by position like PlainSim. An empty simId marks a package tied
// to no single SIM.
struct PlainPackage {
    std::int64_t id = 0;
    std::optional<std::int64_t> serverId;
    std::string name;
    double price = 0;
    std::optional<std::string> description;
    std::optional<std::int64_t> simId;
    std::string createdOn;
    std::int64_t isSynced = 0;
};

// One row of digital_accounts, in the column order of the third SELECT below.
struct PlainAccount {
    std::int64_t id = 0;
    std::optional<std::int64_t> serverId;
    std::string bankName;
    std::string accountTitle;
    std::string accountNumber;
    double balance = 0;
    std::int64_t status = 1;
    std::string createdOn;
    std::int64_t isSynced = 0;
};

// Copies the text out, because SQLite's pointer is good only until the statement steps, resets or
// is finalized. The text is fetched before its byte count, so the count is that of the UTF-8 form.
// NULL comes back as an empty string; columns where that difference matters go through
// optionalTextAt.
std::string textAt(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string();
}

// Asks for the type before reading the text, since a read may convert the value and leave its type
// undefined. An empty string stays a value, apart from NULL.
std::optional<std::string> optionalTextAt(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return textAt(statement, column);
}

// sqlite3_column_int64 gives 0 for NULL, so the type check is what keeps a missing id apart from a
// stored 0.
std::optional<std::int64_t> optionalIntAt(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(statement, column);
}

// Compiles on the connection of DatabaseService. The caller owns the statement and has to finalize
// it; -1 makes SQLite read the SQL up to its terminating zero.
sqlite3_stmt* prepared(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(DatabaseService::instance().database().getHandle(), sql, -1, &statement, nullptr);
    return statement;
}

// The holders are built once, outside the loop, so the time is that of the reloads alone. The
// summed sizes give the compiler a result it can't drop.
void financeReloadStore(benchmark::State& state) {
    ServiceModuleProvider sims;
    DigitalBankingProvider accounts;
    for (auto _ : state) {
        sims.reloadFromStore();
        accounts.reloadFromStore();
        benchmark::DoNotOptimize(sims.sims().size() + sims.packages().size() + accounts.accounts().size());
    }
}

// Preparing and finalizing stay outside the loop. The three vectors live inside it, so growing and
// freeing them is part of each measured pass.
void financeReloadRaw(benchmark::State& state) {
    sqlite3_stmt* simRows = prepared("SELECT id, serverId, name, number, balance, loadAmount, salePrice, margin, "
                                     "createdOn, isSynced FROM sims ORDER BY name ASC");
    sqlite3_stmt* packageRows = prepared("SELECT id, serverId, name, price, description, simId, createdOn, isSynced "
                                         "FROM sim_packages ORDER BY price ASC");
    sqlite3_stmt* accountRows = prepared("SELECT id, serverId, bankName, accountTitle, accountNumber, balance, status, "
                                         "createdOn, isSynced FROM digital_accounts ORDER BY id DESC");
    for (auto _ : state) {
        std::vector<PlainSim> simList;
        // Rewinds the statement, which the previous pass left at its end; on the first pass this
        // changes nothing.
        sqlite3_reset(simRows);
        while (sqlite3_step(simRows) == SQLITE_ROW) {
            simList.push_back({sqlite3_column_int64(simRows, 0), optionalIntAt(simRows, 1), textAt(simRows, 2),
                               optionalTextAt(simRows, 3), sqlite3_column_double(simRows, 4),
                               sqlite3_column_double(simRows, 5), sqlite3_column_double(simRows, 6),
                               sqlite3_column_double(simRows, 7), textAt(simRows, 8), sqlite3_column_int64(simRows, 9)});
        }
        std::vector<PlainPackage> packageList;
        sqlite3_reset(packageRows);
        while (sqlite3_step(packageRows) == SQLITE_ROW) {
            packageList.push_back({sqlite3_column_int64(packageRows, 0), optionalIntAt(packageRows, 1),
                                   textAt(packageRows, 2), sqlite3_column_double(packageRows, 3),
                                   optionalTextAt(packageRows, 4), optionalIntAt(packageRows, 5),
                                   textAt(packageRows, 6), sqlite3_column_int64(packageRows, 7)});
        }
        std::vector<PlainAccount> accountList;
        sqlite3_reset(accountRows);
        while (sqlite3_step(accountRows) == SQLITE_ROW) {
            accountList.push_back({sqlite3_column_int64(accountRows, 0), optionalIntAt(accountRows, 1),
                                   textAt(accountRows, 2), textAt(accountRows, 3), textAt(accountRows, 4),
                                   sqlite3_column_double(accountRows, 5), sqlite3_column_int64(accountRows, 6),
                                   textAt(accountRows, 7), sqlite3_column_int64(accountRows, 8)});
        }
        benchmark::DoNotOptimize(simList.size() + packageList.size() + accountList.size());
    }
    sqlite3_finalize(simRows);
    sqlite3_finalize(packageRows);
    sqlite3_finalize(accountRows);
}

// Extra SIMs and packages for the large case, removed again afterwards: state.range(0) SIMs with
// 20 packages each, and 50 packages offered on every SIM.
class ExtraFinanceRows {
public:
    // With 500 it adds 500 SIMs and 500 × 20 + 50 = 10050 packages. With 0 it writes nothing and
    // _added stays false.
    explicit ExtraFinanceRows(int sims)
        : _db(DatabaseService::instance().database()) {
        if (sims == 0) {
            return;
        }
        // One transaction spares a commit per row, and an insert that throws rolls the whole set
        // back.
        SQLite::Transaction work(_db);
        for (int sim = 0; sim < sims; ++sim) {
            _db.exec("INSERT INTO sims (name, balance, loadAmount, salePrice, margin, createdOn, isSynced) VALUES "
                     "('Bench SIM " + std::to_string(sim) + "', 1000, 1000, 1050, 50, '2026-01-01T00:00:00.000', 0)");
            // Read before the packages go in, as each of those inserts replaces the last row id.
            const std::int64_t id = _db.getLastInsertRowid();
            for (int package = 0; package < 20; ++package) {
                _db.exec("INSERT INTO sim_packages (name, price, simId, createdOn, isSynced) VALUES ('Bench package', " +
                         std::to_string(10 + package * 7) + ", " + std::to_string(id) +
                         ", '2026-01-01T00:00:00.000', 0)");
            }
        }
        // These leave simId out, so it is not tied to the SIM inserted last.
        for (int package = 0; package < 50; ++package) {
            _db.exec("INSERT INTO sim_packages (name, price, createdOn, isSynced) VALUES ('Bench offer', " +
                     std::to_string(5 + package * 3) + ", '2026-01-01T00:00:00.000', 0)");
        }
        work.commit();
        _added = true;
    }

    // Finds the rows by name alone, so these names have to stay in step with those the constructor
    // writes.
    ~ExtraFinanceRows() {
        if (_added) {
            _db.exec("DELETE FROM sim_packages WHERE name IN ('Bench package', 'Bench offer')");
            _db.exec("DELETE FROM sims WHERE name LIKE 'Bench SIM %'");
        }
    }

private:
    // Borrowed from DatabaseService, which has to outlive this object.
    SQLite::Database& _db;
    // Set only after the commit, so the destructor deletes nothing when no rows were added.
    bool _added = false;
};

// The extra rows have to exist before reloadFromStore, or the holder would not see them. The
// reload is outside the loop: only the grouping is timed. Locals go in reverse order, so the rows
// are deleted after the holder is gone.
void packagesBySim(benchmark::State& state) {
    const ExtraFinanceRows extra(static_cast<int>(state.range(0)));
    ServiceModuleProvider sims;
    sims.reloadFromStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sims.packagesBySim());
    }
    // Read from the holder, so the report shows the sizes really grouped, the dataset's own rows
    // included.
    state.counters["sims"] = static_cast<double>(sims.sims().size());
    state.counters["packages"] = static_cast<double>(sims.packages().size());
}

} // namespace

// The shared FinanceReload prefix lets one name filter run both sides of the comparison.
BENCHMARK(financeReloadStore)->Name("FinanceReload/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(financeReloadRaw)->Name("FinanceReload/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(packagesBySim)->Name("PackagesBySim")->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
