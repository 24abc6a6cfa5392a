// The shift summary (a user's sales within one shift, and the user's drawer cash entries and transfer
// payouts of its window, with those of no known user) beside its floor summing the same rows.
#include "bench_support.h"
#include "core/values/iso_date_time.h"
#include "services/local_shift_service.h"

#include <QDate>
#include <QDateTime>

namespace {
// 12-hour shifts (09:00 to 21:00) on random days of the last year, the same days for both sides.
std::vector<std::pair<QDateTime, QDateTime>> randomShifts() {
    // The fixed seed gives both benchmarks the same sequence of days, so their times compare like
    // with like. bounded(365) yields 0 to 364, so a shift may fall on today and end later than
    // now.
    QRandomGenerator random(7);
    std::vector<std::pair<QDateTime, QDateTime>> shifts(512);
    for (auto& [start, end] : shifts) {
        start = QDateTime(QDate::currentDate().addDays(-random.bounded(365)), QTime(9, 0));
        // Adds 43200 elapsed seconds rather than setting 21:00, so on a day when the local clock
        // changes the end falls an hour off 21:00.
        end = start.addSecs(12 * 3600);
    }
    return shifts;
}

void shiftSummaryStore(benchmark::State& state) {
    const auto shifts = randomShifts();
    size_t next = 0;
    for (auto _ : state) {
        // Goes through the shifts in order and starts over after the last: iteration 512 takes
        // shift 0 again.
        const auto& [start, end] = shifts[next++ % shifts.size()];
        benchmark::DoNotOptimize(LocalShiftService::instance().getShiftSummary(start, 1, end));
    }
}

struct PlainSummary {
    int64_t totalOrders = 0;
    double totalSales = 0;
    double cashSales = 0;
    double cashIn = 0;
    double cashOut = 0;
    double transferPayouts = 0;
};

void shiftSummaryRaw(benchmark::State& state) {
    // The window's bounds as the stored text form.
    std::vector<std::pair<std::string, std::string>> windows;
    // Formatted before the timed loop, so the floor's time holds only the binding, stepping and
    // reading of its queries.
    for (const auto& [start, end] : randomShifts()) {
        windows.emplace_back(IsoDateTime::format(start).toStdString(),
                             IsoDateTime::format(end).toStdString());
    }
    // TOTAL gives 0.0 where SUM would give NULL, so a shift without orders reads as zeros. The
    // CASE has no ELSE: other payment methods become NULL, which TOTAL skips. The bounds are
    // compared as text, both ends included.
    bench::RawStatement query("SELECT COUNT(*), TOTAL(totalAmount), "
                              "TOTAL(CASE WHEN paymentMethod = 'Cash' THEN totalAmount END) "
                              "FROM orders WHERE userId = ? AND createdOn >= ? AND createdOn <= ?");
    // One pass splits the drawer's entries in two: whatever is not 'cash_in' counts as cash out.
    // With entries of 50 in and 20 out, the columns are 50 and 20.
    bench::RawStatement drawer("SELECT TOTAL(CASE WHEN type = 'cash_in' THEN amount END), "
                               "TOTAL(CASE WHEN type = 'cash_in' THEN NULL ELSE amount END) "
                               "FROM cash_transactions WHERE createdOn >= ? AND createdOn <= ? "
                               "AND (userId IS NULL OR userId = ?)");
    bench::RawStatement payouts("SELECT TOTAL(amount) FROM digital_transactions "
                                "WHERE type = 'Cash In' AND createdOn >= ? AND createdOn <= ? "
                                "AND (userId IS NULL OR userId = ?)");
    size_t next = 0;
    for (auto _ : state) {
        const auto& [start, end] = windows[next++ % windows.size()];
        query.bind(1, int64_t{1});
        query.bind(2, start);
        query.bind(3, end);
        PlainSummary summary;
        if (query.step()) {
            summary.totalOrders = query.integer(0);
            summary.totalSales = query.real(1);
            summary.cashSales = query.real(2);
        }
        // A stepped statement must be reset before its next bind, which SQLite otherwise refuses;
        // the bound values stay until replaced.
        query.reset();
        drawer.bind(1, start);
        drawer.bind(2, end);
        // The user comes last here and in payouts, but first in the orders query: the numbers
        // follow the order of the question marks.
        drawer.bind(3, int64_t{1});
        if (drawer.step()) {
            summary.cashIn = drawer.real(0);
            summary.cashOut = drawer.real(1);
        }
        drawer.reset();
        payouts.bind(1, start);
        payouts.bind(2, end);
        payouts.bind(3, int64_t{1});
        if (payouts.step()) {
            summary.transferPayouts = payouts.real(0);
        }
        payouts.reset();
        benchmark::DoNotOptimize(summary);
    }
}
} // namespace

BENCHMARK(shiftSummaryStore)->Name("ShiftSummary/store")->Unit(benchmark::kMicrosecond);
BENCHMARK(shiftSummaryRaw)->Name("ShiftSummary/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::run(argc, argv);
}
