// The customer register on a shop of 50,000 customers (beside 100,000 products and 1,000,000 orders):
// one keystroke of the search, the whole load, and a quick add. The keystrokes and the load run beside
// the same work done with the SQLite C API on the same file (statement prepared once, values read
// into plain C++ types).
#include "bench_support.h"
#include "core/network/connectivity_monitor.h"
#include "providers/customer_provider.h"

#include <QCoroTask>
#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The register stays on this computer: nothing is sent while the cases run.
class BenchOffline : public ConnectivityMonitor {
public:
    bool isConnected() const override { return false; }
};

// A customers row in plain C++ types.
struct PlainCustomer {
    long long id = 0;
    std::optional<long long> serverId;
    std::string firstName, lastName;
    std::optional<std::string> email;
    std::string phone, address, city, state, country, postalCode;
    long long status = 0;
    std::optional<std::string> imagePath;
    std::string createdOn;
    long long isSynced = 0;
};

CustomerProvider& loadedRegister() {
    static bench::RunKept<CustomerProvider> customers;
    if (!customers) {
        // Owned by the application.
        ConnectivityMonitor::setInstance(new BenchOffline);
        QCoro::waitFor(customers.keep(std::make_unique<CustomerProvider>()).init());
        QCoro::waitFor(customers->loadCustomers());
    }
    return *customers;
}

// --- one keystroke of the search -----------------------------------------------------------------

// What was typed before the key, and with it.
struct Keystroke {
    const char* before;
    const char* after;
};
const Keystroke keystrokes[] = {{"", "a"}, {"a", "al"}, {"030", "0300"}};

void keystrokeStore(benchmark::State& state, int which) {
    const Keystroke& key = keystrokes[which];
    CustomerProvider& customers = loadedRegister();
    const QString before = QString::fromLatin1(key.before);
    const QString after = QString::fromLatin1(key.after);
    for (auto _ : state) {
        state.PauseTiming();
        customers.setSearchQuery(before);
        state.ResumeTiming();
        customers.setSearchQuery(after);
        benchmark::DoNotOptimize(customers.filteredCount());
    }
    state.counters["rows"] = static_cast<double>(customers.filteredCount());
    customers.setSearchQuery(QString());
}

void keystrokeRaw(benchmark::State& state, int which) {
    const Keystroke& key = keystrokes[which];
    loadedRegister();
    // The same match: the names and the e-mail whatever the case, the phone as typed.
    bench::RawStatement query(
        "SELECT id FROM customers WHERE instr(lower(firstName), lower(?1)) > 0 OR "
        "instr(lower(lastName), lower(?1)) > 0 OR instr(lower(ifnull(email, '')), lower(?1)) > 0 OR "
        "instr(phone, ?1) > 0 ORDER BY createdOn DESC");
    const std::string typed = key.after;
    std::vector<long long> ids;
    for (auto _ : state) {
        ids.clear();
        query.bind(1, typed);
        while (query.step()) {
            ids.push_back(query.integer(0));
        }
        query.reset();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(ids.size());
}

// --- the whole load ------------------------------------------------------------------------------

void loadStore(benchmark::State& state) {
    CustomerProvider& customers = loadedRegister();
    for (auto _ : state) {
        QCoro::waitFor(customers.loadCustomers());
        benchmark::DoNotOptimize(customers.customers().size());
    }
    state.counters["rows"] = static_cast<double>(customers.customers().size());
}

void loadRaw(benchmark::State& state) {
    loadedRegister();
    bench::RawStatement query("SELECT id, serverId, firstName, lastName, email, phone, address, city, state, "
                              "country, postalCode, status, imagePath, createdOn, isSynced FROM customers "
                              "ORDER BY createdOn DESC");
    size_t read = 0;
    for (auto _ : state) {
        // A new list every load, as the register gets one (the list it shows stays until the new one
        // replaces it): memory the last load freed, not kept ready in a list of the floor's own.
        std::vector<PlainCustomer> rows;
        while (query.step()) {
            PlainCustomer customer;
            customer.id = query.integer(0);
            customer.serverId = query.optionalInteger(1);
            customer.firstName = query.text(2);
            customer.lastName = query.text(3);
            customer.email = query.optionalText(4);
            customer.phone = query.text(5);
            customer.address = query.text(6);
            customer.city = query.text(7);
            customer.state = query.text(8);
            customer.country = query.text(9);
            customer.postalCode = query.text(10);
            customer.status = query.integer(11);
            customer.imagePath = query.optionalText(12);
            customer.createdOn = query.text(13);
            customer.isSynced = query.integer(14);
            rows.push_back(std::move(customer));
        }
        query.reset();
        read = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(read);
}

// --- quick add: store the row, reload the register, filter it ------------------------------------

void quickAdd(benchmark::State& state) {
    CustomerProvider& customers = loadedRegister();
    customers.setSearchQuery(QStringLiteral("al"));
    for (auto _ : state) {
        Customer customer;
        customer.firstName = QStringLiteral("Walk");
        customer.lastName = QStringLiteral("In");
        customer.phone = QStringLiteral("03001234567");
        if (!QCoro::waitFor(customers.addCustomer(customer))) {
            state.SkipWithError("the customer was not stored");
            break;
        }
        state.PauseTiming();
        QCoro::waitFor(customers.deleteCustomer(*customer.id));
        state.ResumeTiming();
    }
    customers.setSearchQuery(QString());
}

} // namespace

BENCHMARK(loadStore)->Name("LoadCustomers/store")->Unit(benchmark::kMillisecond);
BENCHMARK(loadRaw)->Name("LoadCustomers/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(quickAdd)->Name("QuickAdd")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The register's size the cases are meant for, unless the caller asks for another.
    if (qEnvironmentVariableIsEmpty("VAZURIR_BENCH_CUSTOMERS")) {
        qputenv("VAZURIR_BENCH_CUSTOMERS", "50000");
    }
    for (int which = 0; which < 3; ++which) {
        const std::string name = std::string("FilterKeystroke \"") + keystrokes[which].after + '"';
        benchmark::RegisterBenchmark((name + "/store").c_str(), keystrokeStore, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/raw").c_str(), keystrokeRaw, which)->Unit(benchmark::kMillisecond);
    }
    return bench::run(argc, argv);
}
