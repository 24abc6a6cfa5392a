#include "providers/reports/report_line_sums_cache.h"

#include "core/shell/app_error.h"
#include "providers/reports/report_worker.h"
#include "services/database/commit_watch.h"
#include "services/database/database_service.h"

#include <QDebug>
#include <functional>
#include <utility>
#include <vector>

namespace {

std::function<void()>& beforeLinesBeside() {
    static std::function<void()> run;
    return run;
}

} // namespace

void ReportLineSumsCache::readAhead(const ReportSources& sources) {
    const std::shared_ptr<ReportLineSumsCache> cache = sources.lineSums;
    if (!cache || !sources.base) {
        return;
    }
    const ReportTableKey key = sources.key();
    if ((cache->_sums && cache->_key == key) || (cache->_reading && cache->_reading->key == key)) {
        return;
    }
    try {
        cache->dropReading();
        cache->_reading = startReading(sources);
    } catch (const std::exception& error) {
        // The report reads its lines itself when it is made, and says then what went wrong.
        qWarning().noquote() << "ReportsProvider could not read ahead: " + AppError::messageOf(error);
    }
}

void ReportLineSumsCache::dropReading() {
    if (_reading) {
        // A year's groups of lines without ids are many small blocks: freed off the interface thread.
        DatabaseReader::disposeOf(std::move(_reading->lines));
        _reading.reset();
    }
}

std::shared_ptr<const void> ReportLineSumsCache::takeUnlessOf(const ReportTableKey& key) {
    auto taken = std::make_shared<std::vector<std::shared_ptr<const void>>>();
    if (_sums && _key != key) {
        taken->push_back(std::exchange(_sums, nullptr));
        _key.reset();
    }
    if (_reading && _reading->key != key) {
        // A read under way ends by itself (its period's stop flag is set), and its lines go with
        // the last holder.
        taken->push_back(std::move(_reading->lines));
        _reading.reset();
    }
    if (taken->empty()) {
        return {};
    }
    return taken;
}

ReportLineSumsCache::Reading ReportLineSumsCache::startReading(const ReportSources& sources) {
    Reading reading{sources.key(), {}, std::make_shared<std::optional<PeriodLines>>()};
    std::function<void(SQLite::Database&)> read = [period = sources.period, stop = sources.stop,
                                                   lines = reading.lines](SQLite::Database& db) {
        PeriodLines read{LocalReportService::lineGroups(db, period, nullptr, stop),
                         LocalReportService::orderFigures(db, period, stop)};
        lines->emplace(std::move(read));
    };
    reading.running = DatabaseService::instance().sideReader().start(std::move(read));
    return reading;
}

void ReportLineSumsCache::setBeforeLinesBeside(std::function<void()> run) {
    beforeLinesBeside() = std::move(run);
}

QCoro::Task<std::shared_ptr<const ReportLineSums>> ReportLineSumsCache::readBeside(ReportSources sources) {
    // Each read is a read transaction of its own: they are of the same state of the file when no
    // commit was under way before both began and none began until both ended.
    const std::optional<quint64> settled = CommitWatch::settled();
    if (!settled) {
        co_return std::shared_ptr<const ReportLineSums>();
    }
    auto orders = std::make_shared<std::optional<LocalReportService::OrderFigures>>();
    auto ordersInOneSnapshot = std::make_shared<bool>(false);
    std::function<void(SQLite::Database&)> readOrders = [period = sources.period, stop = sources.stop, orders,
                                                         ordersInOneSnapshot](SQLite::Database& db) {
        orders->emplace(LocalReportService::orderFigures(db, period, stop));
        *ordersInOneSnapshot = DatabaseReader::readsOneSnapshot();
    };
    QFuture<DatabaseReader::Outcome> ordersRead = DatabaseService::instance().sideReader().start(std::move(readOrders));
    std::function<LinesRead(SQLite::Database&)> readLines = [period = sources.period, base = sources.base,
                                                             stop = sources.stop,
                                                             before = beforeLinesBeside()](SQLite::Database& db) {
        if (before) {
            before();
        }
        LinesRead read{std::make_shared<ReportLineSums>(), DatabaseReader::readsOneSnapshot()};
        read.sums->lines = LocalReportService::lineTotals(db, period, base->productDictionary->places(), stop);
        return read;
    };
    LinesRead lines = co_await DatabaseReader::read(std::move(readLines));
    const DatabaseReader::Outcome ordersOutcome = co_await ordersRead;
    if (ordersOutcome.failed) {
        throw AppError(ordersOutcome.error);
    }
    if (!lines.oneSnapshot || !*ordersInOneSnapshot || !CommitWatch::noCommitSince(*settled)) {
        // Read again in one read; the lines read here are freed off the interface thread.
        DatabaseReader::disposeOf(std::move(lines.sums));
        co_return std::shared_ptr<const ReportLineSums>();
    }
    lines.sums->orders = **orders;
    co_return std::shared_ptr<const ReportLineSums>(std::move(lines.sums));
}

QCoro::Task<std::shared_ptr<const ReportLineSums>> ReportLineSumsCache::readTogether(ReportSources sources) {
    std::function<std::shared_ptr<const ReportLineSums>(SQLite::Database&)> read =
        [period = sources.period, base = sources.base, stop = sources.stop](SQLite::Database& db) {
            auto sums = std::make_shared<ReportLineSums>();
            sums->lines = LocalReportService::lineTotals(db, period, base->productDictionary->places(), stop);
            sums->orders = LocalReportService::orderFigures(db, period, stop);
            return std::shared_ptr<const ReportLineSums>(std::move(sums));
        };
    co_return co_await DatabaseReader::read(std::move(read));
}

QCoro::Task<std::shared_ptr<const ReportLineSums>> ReportLineSumsCache::of(ReportSources sources) {
    const ReportTableKey key = sources.key();
    const std::shared_ptr<ReportLineSumsCache> cache = sources.lineSums;
    if (cache && cache->_sums && cache->_key == key) {
        co_return cache->_sums;
    }
    std::shared_ptr<const ReportLineSums> sums;
    if (cache && cache->_reading && cache->_reading->key == key) {
        // Read ahead beside the products: joined to them now.
        Reading reading = *cache->_reading;
        const DatabaseReader::Outcome outcome = co_await reading.running;
        if (cache->_reading && cache->_reading->lines == reading.lines) {
            // Taken once: a failed read is made again by the next report that needs it.
            cache->_reading.reset();
        }
        if (outcome.failed) {
            throw AppError(outcome.error);
        }
        std::function<std::shared_ptr<const ReportLineSums>()> join = [lines = reading.lines,
                                                                       base = sources.base] {
            auto sums = std::make_shared<ReportLineSums>();
            sums->lines = (*lines)->groups.totalsWith(base->productDictionary->places());
            sums->orders = (*lines)->orders;
            return std::shared_ptr<const ReportLineSums>(std::move(sums));
        };
        sums = co_await onReportWorker(std::move(join));
        DatabaseReader::disposeOf(std::move(reading.lines));
    } else {
        if (cache) {
            // Read ahead for another state or period: no longer wanted.
            cache->dropReading();
        }
        sums = co_await readBeside(sources);
        if (!sums) {
            sums = co_await readTogether(sources);
        }
    }
    // Sums of a period given up meanwhile are not kept while the next period's are read.
    if (cache && !(sources.stop && sources.stop->load())) {
        cache->_sums = sums;
        cache->_key = key;
    }
    co_return sums;
}
