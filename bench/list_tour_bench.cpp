// The memory of the program while a user goes round the list screens of a large shop, in the
// program's real window (offscreen), as the side menu opens them: the till, Products, Purchases,
// Low Stocks, Category, Print Barcode, Customers and Suppliers, then the reports hub (a screen
// without a list), four times round. Before the first tour the Sales report shows a year. After
// tours 1, 2 and 4 it reports the resident memory of the process as the system counts it (the
// program's own freeing and giving back included, nothing forced from here) and the peak of each
// tour, in megabytes:
//  - startMb: with the year's report open, before the first tour;
//  - tour1Mb, tour2Mb, tour4Mb: back on the hub after that tour;
//  - peak1Mb, peak2Mb, peak4Mb: the most held during that tour.
// A list screen's rows (the till's products too) are released when it closes, so a tour ends about
// where it began and a second tour peaks no higher than the first. There is no floor. Run it alone
// (its figures are of the whole process):
// VAZURIR_BENCH_DATASET=... build/release/bench/list_tour_bench
#include "shop_window.h"

#include "core/shell/app_routes.h"
#include "core/values/date_range.h"
#include "providers/reports_provider.h"

#include <QApplication>
#include <QDate>
#include <memory>

namespace {

QCoro::Task<void> tour(bench::ShopWindow& window) {
    for (const QString& route : {AppRoutes::pos, AppRoutes::products, AppRoutes::purchaseList, AppRoutes::lowStocks,
                                 AppRoutes::category, AppRoutes::printBarcode, AppRoutes::customers,
                                 AppRoutes::suppliers, AppRoutes::reportsHub}) {
        co_await window.open(route);
    }
}

void listScreenTours(benchmark::State& state) {
    bench::ShopWindow window;
    for (auto _ : state) {
        QCoro::waitFor(window.open(AppRoutes::salesReport));
        ReportsProvider& reports = window.providers().reports();
        QCoro::waitFor(reports.whenReady(ReportType::sales));
        const QDate today = QDate::currentDate();
        QCoro::waitFor(reports.loadFor(DateRange::ofDays(today.addDays(-364), today)));
        state.counters["startMb"] = bench::Resident::read().nowMb;
        for (int round = 1; round <= 4; ++round) {
            bench::Resident::resetPeak();
            QCoro::waitFor(tour(window));
            const bench::Resident after = bench::Resident::read();
            if (round == 1 || round == 2 || round == 4) {
                state.counters[QStringLiteral("tour%1Mb").arg(round).toStdString()] = after.nowMb;
                state.counters[QStringLiteral("peak%1Mb").arg(round).toStdString()] = after.peakMb;
            }
        }
    }
}

} // namespace

BENCHMARK(listScreenTours)->Name("ListScreenTours")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return bench::runIn(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
