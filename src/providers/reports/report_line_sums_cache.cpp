#include "providers/reports/report_line_sums_cache.h"

#include "core/shell/app_error.h"
#include "providers/reports/report_worker.h"
#include "services/database/database_service.h"

#include <QDebug>
#include <functional>
#include <utility>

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
        // The lines and the orders are read in one read, so that the report is of one state of the
        // file even while sales are stored.
        std::function<std::shared_ptr<const ReportLineSums>(SQLite::Database&)> read =
            [period = sources.period, base = sources.base, stop = sources.stop](SQLite::Database& db) {
                auto sums = std::make_shared<ReportLineSums>();
                sums->lines =
                    LocalReportService::lineTotals(db, period, base->productDictionary->places(), stop);
                sums->orders = LocalReportService::orderFigures(db, period, stop);
                return std::shared_ptr<const ReportLineSums>(std::move(sums));
            };
        sums = co_await DatabaseReader::read(std::move(read));
    }
    if (cache) {
        cache->_sums = sums;
        cache->_key = key;
    }
    co_return sums;
}
