// The people registers (employees; customers to follow), each case beside its floor: the same work
// done with the SQLite C API on the same file, the statement prepared once and every value read into
// plain C++ types. One section per register; each keeps its helpers in its own namespace.
#include "bench_support.h"
#include "providers/employee_provider.h"
#include "services/local_employee_service.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Employees: the register's load (every row, newest first, and the designations; the rows read on
// the database reader's thread, timed by the clock on the wall), the longest block of the interface
// thread while the register opens (goal: at most 16 ms), and one keystroke of the search, which
// filters the loaded list; the floor of a keystroke is the same search as a LIKE query over the table.
// ---------------------------------------------------------------------------------------------------
namespace employees {

constexpr const char* columns =
    "id, serverId, firstName, lastName, email, contactNumber, empCode, dateOfBirth, gender, nationality, "
    "joiningDate, shift, department, designation, bloodGroup, about, address, country, state, city, zipcode, "
    "emergencyContact1, emergencyRelation1, emergencyName1, emergencyContact2, emergencyRelation2, "
    "emergencyName2, bankName, accountNumber, ifsc, branch, profileImagePath, status, createdOn, isSynced";
constexpr int textColumns = 30; // firstName .. profileImagePath

struct RawEmployee {
    int64_t id = 0;
    int64_t serverId = 0;
    bool hasServerId = false;
    std::array<std::string, textColumns> texts;
    int64_t status = 0;
    std::string createdOn;
    int64_t isSynced = 0;
};

RawEmployee readRow(const bench::RawStatement& query) {
    RawEmployee employee;
    employee.id = query.integer(0);
    employee.hasServerId = !query.isNull(1);
    employee.serverId = query.integer(1);
    for (int i = 0; i < textColumns; ++i) {
        employee.texts[static_cast<size_t>(i)] = query.text(2 + i);
    }
    employee.status = query.integer(32);
    employee.createdOn = query.text(33);
    employee.isSynced = query.integer(34);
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

QCoro::Task<void> loadRegister(EmployeeProvider& holder) {
    return holder.loadEmployees();
}

qsizetype registerRows(const EmployeeProvider& holder) {
    return holder.employees().size();
}

void loadStore(benchmark::State& state) {
    LocalEmployeeService::instance().init();
    EmployeeProvider holder;
    bench::listLoadThroughReader<EmployeeProvider>(state, holder, &loadRegister, &registerRows);
}

void openInterfaceBlock(benchmark::State& state) {
    LocalEmployeeService::instance().init();
    bench::listOpenInterfaceBlock<EmployeeProvider>(
        state, [] { return std::make_unique<EmployeeProvider>(); }, &loadRegister, &registerRows);
}

void loadRaw(benchmark::State& state) {
    bench::RawStatement all(std::string("SELECT ") + columns + " FROM employees ORDER BY createdOn DESC");
    bench::RawStatement designations(
        "SELECT DISTINCT designation FROM employees WHERE designation IS NOT NULL AND designation <> ''");
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<RawEmployee> employees;
        while (all.step()) {
            employees.push_back(readRow(all));
        }
        all.reset();
        std::vector<std::string> names{"All"};
        while (designations.step()) {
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
    QCoro::waitFor(holder.loadEmployees());
    size_t next = 0;
    for (auto _ : state) {
        holder.setSearchQuery(keystrokes()[next++ % keystrokes().size()]);
        benchmark::DoNotOptimize(holder.filteredEmployees().size());
    }
}

void keystrokeRaw(benchmark::State& state) {
    bench::RawStatement search(std::string("SELECT ") + columns +
                               " FROM employees WHERE firstName LIKE ?1 OR lastName LIKE ?1 OR email LIKE ?1 "
                               "OR empCode LIKE ?1 OR designation LIKE ?1 ORDER BY createdOn DESC");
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
        search.bind(1, pattern);
        std::vector<RawEmployee> found;
        while (search.step()) {
            found.push_back(readRow(search));
        }
        search.reset();
        benchmark::DoNotOptimize(found.data());
    }
}

} // namespace employees

BENCHMARK(employees::loadStore)->Name("LoadEmployees/store")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(employees::loadRaw)->Name("LoadEmployees/raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(employees::openInterfaceBlock)
    ->Name("EmployeeListInterfaceBlock")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(employees::keystrokeStore)->Name("EmployeeSearchKeystroke/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(employees::keystrokeRaw)->Name("EmployeeSearchKeystroke/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
