// Opening the screens of a large shop as the side menu does, in the program's real window (offscreen):
// the till, the products, purchases, customers, suppliers, barcode labels, low stock and categories
// lists, the sales history, settings (and its first-setup wizard, ScreenOpen/wizard), attendance, and
// the home and sales dashboards. Each case makes the window anew (icons once drawn stay drawn for the
// whole process). Each iteration goes from the reports hub (a screen without a list) to the screen
// (its open) and back (its leaving: the screen closed and deleted, and the hub made, as every screen
// change makes its screen), and waits each time until every state holder has been idle for a while.
// What counts is how the interface thread turns meanwhile (the heartbeat of bench::interfaceBlocks):
//  - longestTurnMs: the longest gap between two turns of its loop, over every open (goal <= 50);
//  - longestOwnMs: the most processor time the thread itself spent within one gap (what of a long
//    turn was the program's own work rather than a wait for a processor on a loaded machine);
//  - firstOpenTurnMs: the longest gap of the case's first open;
//  - leaveTurnMs, leaveOwnMs: the same for going back to the hub;
//  - slowTurns: gaps over 16 ms, over all opens.
// TillAndBack goes as a cashier does at the start of the day, from the home dashboard to the till and
// back by the till header's Dashboard button, three times; its first open is the process's first
// opening of the till (it runs before the other cases). Its counters: firstOpenTurnMs, firstOpenOwnMs
// (the first open), openTurnMs, openOwnMs (every open), returnTurnMs, returnOwnMs (every way back),
// slowTurns (over all of them), and the resident memory of the process in megabytes with the till
// open (tillMb) and back on the dashboard (backMb), after the last round.
// There is no floor: the screens' work has no counterpart in the SQLite C API.
#include "shop_window.h"

#include "core/shell/app_routes.h"

#include <QApplication>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

void keepLongest(bench::InterfaceBlocks& all, const bench::InterfaceBlocks& one) {
    all.longestMs = std::max(all.longestMs, one.longestMs);
    all.longestOwnMs = std::max(all.longestOwnMs, one.longestOwnMs);
    all.slowTurns += one.slowTurns;
}

void tillAndBack(benchmark::State& state) {
    bench::ShopWindow shopWindow;
    QCoro::waitFor(shopWindow.open(AppRoutes::dashboard));
    bench::InterfaceBlocks opens;
    bench::InterfaceBlocks returns;
    std::optional<bench::InterfaceBlocks> first;
    double tillMb = 0;
    for (auto _ : state) {
        const bench::InterfaceBlocks open =
            bench::interfaceBlocks([&shopWindow] { return shopWindow.open(AppRoutes::pos); });
        if (!first) {
            first = open;
        }
        tillMb = bench::Resident::read().nowMb;
        keepLongest(opens, open);
        keepLongest(returns, bench::interfaceBlocks([&shopWindow] {
            return shopWindow.click(QStringLiteral("dashboardButton"));
        }));
    }
    state.counters["firstOpenTurnMs"] = first->longestMs;
    state.counters["firstOpenOwnMs"] = first->longestOwnMs;
    state.counters["openTurnMs"] = opens.longestMs;
    state.counters["openOwnMs"] = opens.longestOwnMs;
    state.counters["returnTurnMs"] = returns.longestMs;
    state.counters["returnOwnMs"] = returns.longestOwnMs;
    state.counters["slowTurns"] = static_cast<double>(opens.slowTurns + returns.slowTurns);
    state.counters["tillMb"] = tillMb;
    state.counters["backMb"] = bench::Resident::read().nowMb;
}
// Registered first, so that its first open is the process's first of the till.
BENCHMARK(tillAndBack)->Name("TillAndBack")->Unit(benchmark::kMillisecond)->Iterations(3);

// The window made, prepare (when given) readies the shop for the case.
void screenOpen(benchmark::State& state, const QString& route,
                const std::function<void(bench::ShopWindow&)>& prepare = {}) {
    bench::ShopWindow shopWindow;
    if (prepare) {
        prepare(shopWindow);
    }
    const QString hub = AppRoutes::reportsHub;
    QCoro::waitFor(shopWindow.open(hub));
    bench::InterfaceBlocks opens;
    bench::InterfaceBlocks leaves;
    double firstOpen = -1;
    for (auto _ : state) {
        const bench::InterfaceBlocks open =
            bench::interfaceBlocks([&shopWindow, route] { return shopWindow.open(route); });
        if (firstOpen < 0) {
            firstOpen = open.longestMs;
        }
        const bench::InterfaceBlocks leave =
            bench::interfaceBlocks([&shopWindow, hub] { return shopWindow.open(hub); });
        keepLongest(opens, open);
        keepLongest(leaves, leave);
    }
    state.counters["longestTurnMs"] = opens.longestMs;
    state.counters["longestOwnMs"] = opens.longestOwnMs;
    state.counters["firstOpenTurnMs"] = firstOpen;
    state.counters["leaveTurnMs"] = leaves.longestMs;
    state.counters["leaveOwnMs"] = leaves.longestOwnMs;
    state.counters["slowTurns"] = static_cast<double>(opens.slowTurns);
}

// The routes as the side menu opens them; each named after its list (read when the case runs).
[[maybe_unused]] const bool screenOpenCases = [] {
    const std::pair<const char*, const QString*> screens[] = {{"products", &AppRoutes::products},
                                                              {"purchases", &AppRoutes::purchaseList},
                                                              {"customers", &AppRoutes::customers},
                                                              {"labels", &AppRoutes::printBarcode},
                                                              {"dashboard", &AppRoutes::dashboard},
                                                              {"suppliers", &AppRoutes::suppliers},
                                                              {"till", &AppRoutes::pos},
                                                              {"lowstock", &AppRoutes::lowStocks},
                                                              {"categories", &AppRoutes::category},
                                                              {"history", &AppRoutes::orderHistory},
                                                              {"settings", &AppRoutes::settings},
                                                              {"attendance", &AppRoutes::attendance},
                                                              {"salesdashboard", &AppRoutes::salesDashboard}};
    for (const auto& [name, route] : screens) {
        benchmark::RegisterBenchmark((std::string("ScreenOpen/") + name).c_str(),
                                     [route](benchmark::State& state) { screenOpen(state, *route); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

// The settings of a shop not set up yet, as its owner first opens them: the first-setup wizard. The
// shop's settings row is taken away for the case and put back after it.
void wizardOpen(benchmark::State& state) {
    std::optional<Settings> kept;
    const auto putBack = qScopeGuard([&kept] {
        if (kept) {
            SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM settings"));
            LocalSettingsService::instance().insertFullSettings(*kept);
        }
    });
    screenOpen(state, AppRoutes::settings, [&kept](bench::ShopWindow& shopWindow) {
        kept = LocalSettingsService::instance().getSettings();
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM settings"));
        QCoro::waitFor(shopWindow.providers().settings().loadSettings(true));
    });
}
BENCHMARK(wizardOpen)->Name("ScreenOpen/wizard")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runIn(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
