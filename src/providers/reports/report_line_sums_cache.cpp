#include "providers/reports/report_line_sums_cache.h"

#include "services/database/database_reader.h"

#include <functional>
#include <utility>

QCoro::Task<std::shared_ptr<const ReportLineSums>> ReportLineSumsCache::of(ReportSources sources) {
    const ReportTableKey key = sources.key();
    const std::shared_ptr<ReportLineSumsCache> cache = sources.lineSums;
    if (cache && cache->_sums && cache->_key == key) {
        co_return cache->_sums;
    }
    std::function<std::shared_ptr<const ReportLineSums>(SQLite::Database&)> read =
        [period = sources.period, base = sources.base, stop = sources.stop](SQLite::Database& db) {
            auto sums = std::make_shared<ReportLineSums>();
            sums->lines = LocalReportService::lineTotals(db, period, base->productDictionary->places(), stop);
            sums->orders = LocalReportService::orderFigures(db, period, stop);
            return std::shared_ptr<const ReportLineSums>(std::move(sums));
        };
    std::shared_ptr<const ReportLineSums> sums = co_await DatabaseReader::read(std::move(read));
    if (cache) {
        cache->_sums = sums;
        cache->_key = key;
    }
    co_return sums;
}
