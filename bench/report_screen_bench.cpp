// The Sales report's screen while a year's report loads: the real screen, shown at the design size
// on the offscreen platform (which paints as a desktop's raster engine does), its cards' spinners
// turning while the engine reads about 2.9 million order lines on its threads. What counts is how
// the interface thread turns meanwhile, measured by a heartbeat timer that fires every millisecond
// when the thread is free:
//  - longestTurnMs: the longest gap between two beats (goal <= 16);
//  - slowTurns, turns: how many gaps were over 16 ms, of all gaps;
//  - slowShare: the share of the load's time spent in those slow gaps, in percent.
// There is no floor: the screen's work has no counterpart in the SQLite C API.
#include "bench_support.h"
#include "core/values/date_range.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"
#include "providers/reports_provider.h"

#include <QApplication>
#include <QDate>
#include <memory>

namespace {

void salesYearOnScreen(benchmark::State& state) {
    AppProviders providers(nullptr);
    ReportsProvider& engine = providers.reports();
    SalesReportScreen screen(FrameHolders::of(providers), engine);
    screen.resize(1440, 1024);
    screen.show();
    // The screen's own first load (the default 31 days) is not measured.
    QCoro::waitFor(engine.whenReady(ReportType::sales));
    bench::InterfaceBlocks all;
    int shift = 0;
    for (auto _ : state) {
        const QDate last = QDate::currentDate().addDays(-(++shift % 60));
        const DateRange year = DateRange::ofDays(last.addDays(-364), last);
        const bench::InterfaceBlocks turns =
            bench::interfaceBlocks([&engine, year] { return engine.loadFor(year); });
        all.longestMs = std::max(all.longestMs, turns.longestMs);
        all.turns += turns.turns;
        all.slowTurns += turns.slowTurns;
        all.slowMs += turns.slowMs;
        all.totalMs += turns.totalMs;
    }
    state.counters["longestTurnMs"] = all.longestMs;
    state.counters["turns"] = static_cast<double>(all.turns);
    state.counters["slowTurns"] = static_cast<double>(all.slowTurns);
    state.counters["slowShare"] = all.totalMs > 0 ? 100.0 * all.slowMs / all.totalMs : 0.0;
}

} // namespace

BENCHMARK(salesYearOnScreen)->Name("SalesYearOnScreen")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return bench::runIn(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
