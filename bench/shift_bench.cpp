// The shift summary (a user's sales within one shift) beside raw SQL summing the same orders.
#include "bench_support.h"
#include "core/iso_date_time.h"
#include "services/local_shift_service.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// A 12-hour shift on a random day of the last year.
std::pair<QDateTime, QDateTime> randomShift() {
    const QDateTime start(QDate::currentDate().addDays(-QRandomGenerator::global()->bounded(365)),
                          QTime(9, 0));
    return {start, start.addSecs(12 * 3600)};
}

void shiftSummaryStore(benchmark::State& state) {
    for (auto _ : state) {
        const auto [start, end] = randomShift();
        benchmark::DoNotOptimize(LocalShiftService::instance().getShiftSummary(start, 1, end));
    }
}

void shiftSummaryRaw(benchmark::State& state) {
    SQLite::Database& db = DatabaseService::instance().database();
    for (auto _ : state) {
        const auto [start, end] = randomShift();
        SQLite::Statement query(db, "SELECT COUNT(*), TOTAL(totalAmount), "
                                    "TOTAL(CASE WHEN paymentMethod = 'Cash' THEN totalAmount END) "
                                    "FROM orders WHERE userId = ? AND createdOn >= ? AND createdOn <= ?");
        query.bind(1, 1);
        query.bind(2, IsoDateTime::format(start).toStdString());
        query.bind(3, IsoDateTime::format(end).toStdString());
        query.executeStep();
        ShiftSummary summary;
        summary.totalOrders = query.getColumn(0).getInt64();
        summary.totalSales = query.getColumn(1).getDouble();
        summary.cashSales = query.getColumn(2).getDouble();
        benchmark::DoNotOptimize(summary);
    }
}
} // namespace

BENCHMARK(shiftSummaryStore)->Name("ShiftSummary/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(shiftSummaryRaw)->Name("ShiftSummary/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
