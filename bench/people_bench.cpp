// The people registers (employees; customers to follow), each case beside its floor: the same work
// done with the SQLite C API on the same file, the statement prepared once and every value read into
// plain C++ types. One section per register; each keeps its helpers in its own namespace.
#include "bench_support.h"
#include "providers/employee_provider.h"
#include "services/local_employee_service.h"

#include <SQLiteCpp/Database.h>
#include <array>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// A statement prepared once for the life of a benchmark case.
class RawStatement {
public:
    explicit RawStatement(const char* sql) {
        sqlite3* handle = DatabaseService::instance().database().getHandle();
        if (sqlite3_prepare_v2(handle, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "people_bench: %s\n", sqlite3_errmsg(handle));
            std::abort();
        }
    }
    ~RawStatement() { sqlite3_finalize(_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return _statement; }
    void reset() const {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
        return bytes == nullptr ? std::string()
                                : std::string(bytes, sqlite3_column_bytes(_statement, column));
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Employees: the register's load (every row, newest first, and the designations) and one keystroke
// of the search, which filters the loaded list; the floor of a keystroke is the same search as a
// LIKE query over the table.
// ---------------------------------------------------------------------------------------------------
namespace employees {

constexpr const char* columns =
    "id, serverId, firstName, lastName, email, contactNumber, empCode, dateOfBirth, gender, nationality, "
    "joiningDate, shift, department, designation, bloodGroup, about, address, country, state, city, zipcode, "
    "emergencyContact1, emergencyRelation1, emergencyName1, emergencyContact2, emergencyRelation2, "
    "emergencyName2, bankName, accountNumber, ifsc, branch, profileImagePath, status, createdOn, isSynced";
constexpr int textColumns = 30; // firstName .. profileImagePath

struct RawEmployee {
    long long id = 0;
    long long serverId = 0;
    bool hasServerId = false;
    std::array<std::string, textColumns> texts;
    long long status = 0;
    std::string createdOn;
    long long isSynced = 0;
};

RawEmployee readRow(const RawStatement& query) {
    sqlite3_stmt* row = query.get();
    RawEmployee employee;
    employee.id = sqlite3_column_int64(row, 0);
    employee.hasServerId = sqlite3_column_type(row, 1) != SQLITE_NULL;
    employee.serverId = sqlite3_column_int64(row, 1);
    for (int i = 0; i < textColumns; ++i) {
        employee.texts[static_cast<size_t>(i)] = query.text(2 + i);
    }
    employee.status = sqlite3_column_int64(row, 32);
    employee.createdOn = query.text(33);
    employee.isSynced = sqlite3_column_int64(row, 34);
    return employee;
}

// What a user types into the search, keystroke by keystroke.
const std::vector<QString>& keystrokes() {
    static const std::vector<QString> typed = [] {
        std::vector<QString> texts;
        for (const QString& word : {QStringLiteral("sana q"), QStringLiteral("ahmed"), QStringLiteral("cash"),
                                    QStringLiteral("emp-01"), QStringLiteral("dataset.shop")}) {
            for (qsizetype length = 1; length <= word.size(); ++length) {
                texts.push_back(word.left(length));
            }
        }
        return texts;
    }();
    return typed;
}

void loadStore(benchmark::State& state) {
    LocalEmployeeService::instance().init();
    EmployeeProvider holder;
    for (auto _ : state) {
        holder.loadEmployees();
        benchmark::DoNotOptimize(holder.filteredEmployees().size());
    }
    state.counters["rows"] = static_cast<double>(holder.employees().size());
}

void loadRaw(benchmark::State& state) {
    const RawStatement all(
        (std::string("SELECT ") + columns + " FROM employees ORDER BY createdOn DESC").c_str());
    const RawStatement designations(
        "SELECT DISTINCT designation FROM employees WHERE designation IS NOT NULL AND designation <> ''");
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<RawEmployee> employees;
        while (sqlite3_step(all.get()) == SQLITE_ROW) {
            employees.push_back(readRow(all));
        }
        all.reset();
        std::vector<std::string> names{"All"};
        while (sqlite3_step(designations.get()) == SQLITE_ROW) {
            names.push_back(designations.text(0));
        }
        designations.reset();
        rows = employees.size();
        benchmark::DoNotOptimize(employees.data());
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void keystrokeStore(benchmark::State& state) {
    LocalEmployeeService::instance().init();
    EmployeeProvider holder;
    holder.loadEmployees();
    size_t next = 0;
    for (auto _ : state) {
        holder.setSearchQuery(keystrokes()[next++ % keystrokes().size()]);
        benchmark::DoNotOptimize(holder.filteredEmployees().size());
    }
}

void keystrokeRaw(benchmark::State& state) {
    const RawStatement search((std::string("SELECT ") + columns +
                               " FROM employees WHERE firstName LIKE ?1 OR lastName LIKE ?1 OR email LIKE ?1 "
                               "OR empCode LIKE ?1 OR designation LIKE ?1 ORDER BY createdOn DESC")
                                  .c_str());
    std::vector<std::string> patterns;
    for (const QString& typed : keystrokes()) {
        std::string pattern(1, '%');
        pattern.append(typed.toStdString());
        pattern.push_back('%');
        patterns.push_back(pattern);
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::string& pattern = patterns[next++ % patterns.size()];
        sqlite3_bind_text(search.get(), 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
        std::vector<RawEmployee> found;
        while (sqlite3_step(search.get()) == SQLITE_ROW) {
            found.push_back(readRow(search));
        }
        search.reset();
        benchmark::DoNotOptimize(found.data());
    }
}

} // namespace employees

BENCHMARK(employees::loadStore)->Name("LoadEmployees/store")->Unit(benchmark::kMillisecond);
BENCHMARK(employees::loadRaw)->Name("LoadEmployees/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(employees::keystrokeStore)->Name("EmployeeSearchKeystroke/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(employees::keystrokeRaw)->Name("EmployeeSearchKeystroke/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
