// The Sales report's screen while a year's report loads: the real screen, shown at the design size
// on the offscreen platform (which paints as a desktop's raster engine does), its cards' spinners
// turning while the engine reads about 2.9 million order lines on its threads. What counts is how
// the interface thread turns meanwhile, measured by a heartbeat timer that fires every millisecond
// when the thread is free:
//  - longestTurnMs: the longest gap between two beats (goal <= 16);
//  - slowTurns, turns: how many gaps were over 16 ms, of all gaps;
//  - slowShare: the share of the load's time spent in those slow gaps, in percent.
// There is no floor: the screen's work has no counterpart in the SQLite C API.
//
// ReportSessionMemory: the memory of the program through one session of the report screens in its
// real window (offscreen), as a user goes: the Sales report generates a year, then a month; the
// Profit & Loss report, opened from the side menu (on the month the reports share), then generates
// a year, then the month again. Each step picks its range in the screen's control and clicks
// "Generate Report". For each step, in megabytes of the process as the system counts it (nothing
// freed or given back from here):
//  - <step>PeakMb: the most held during the step;
//  - <step>Mb: held once its report shows.
// The steps are salesYear, salesMonth, profitLossOpen (the screen's first report, of the month),
// profitLossYear and profitLossMonth. There is no floor. Run it alone (its figures are of the whole
// process):
// VAZURIR_BENCH_DATASET=... build/release/bench/report_screen_bench --benchmark_filter=ReportSessionMemory
#include "bench_support.h"
#include "core/shell/app_routes.h"
#include "core/values/date_range.h"
#include "desktop_screens/dashboard_screen/reports/report_screen.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"
#include "providers/reports_provider.h"
#include "shop_window.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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

// Returns once the engine holds the report of its state now and loads nothing (a few minutes at most).
QCoro::Task<void> reportShown(ReportsProvider& engine, ReportType type) {
    QElapsedTimer waited;
    waited.start();
    while ((engine.isLoading() || !engine.isReady(type)) && waited.elapsed() < 300000) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (!engine.isReady(type)) {
        std::fprintf(stderr, "The report was not made within five minutes\n");
    }
}

// Picks the range in the screen shown and clicks its "Generate Report", as the user does.
void generateOnScreen(bench::ShopWindow& window, const DateRange& range) {
    auto* screen = qobject_cast<ReportScreen*>(window.navigator().currentWidget());
    if (!screen) {
        std::fprintf(stderr, "No report screen is shown\n");
        return;
    }
    screen->pickRange(range);
    screen->generateButton()->click();
}

void reportSessionMemory(benchmark::State& state) {
    bench::ShopWindow window;
    ReportsProvider& engine = window.providers().reports();
    const QDate today = QDate::currentDate();
    const DateRange year = DateRange::ofDays(today.addDays(-364), today);
    const DateRange month = DateRange::ofDays(today.addDays(-29), today);
    const auto measured = [&state](const char* step, const std::function<void()>& run) {
        bench::Resident::resetPeak();
        run();
        const bench::Resident after = bench::Resident::read();
        state.counters[std::string(step) + "PeakMb"] = after.peakMb;
        state.counters[std::string(step) + "Mb"] = after.nowMb;
    };
    for (auto _ : state) {
        // The Sales report's own first load (the default 31 days) is not measured.
        QCoro::waitFor(window.open(AppRoutes::salesReport));
        QCoro::waitFor(reportShown(engine, ReportType::sales));
        state.counters["startMb"] = bench::Resident::read().nowMb;
        measured("salesYear", [&] {
            generateOnScreen(window, year);
            QCoro::waitFor(reportShown(engine, ReportType::sales));
        });
        measured("salesMonth", [&] {
            generateOnScreen(window, month);
            QCoro::waitFor(reportShown(engine, ReportType::sales));
        });
        measured("profitLossOpen", [&] {
            QCoro::waitFor(window.open(AppRoutes::profitLossReport));
            QCoro::waitFor(reportShown(engine, ReportType::profitLoss));
        });
        measured("profitLossYear", [&] {
            generateOnScreen(window, year);
            QCoro::waitFor(reportShown(engine, ReportType::profitLoss));
        });
        measured("profitLossMonth", [&] {
            generateOnScreen(window, month);
            QCoro::waitFor(reportShown(engine, ReportType::profitLoss));
        });
    }
}

} // namespace

BENCHMARK(salesYearOnScreen)->Name("SalesYearOnScreen")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportSessionMemory)->Name("ReportSessionMemory")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return bench::runIn(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
