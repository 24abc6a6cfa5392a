#pragma once

#include "providers/reports/report_descriptor.h"
#include "services/database/database_reader.h"
#include "services/line_groups.h"
#include "services/local_report_service.h"

#include <QCoroTask>
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The item lines and the order figures of a period: the sales and the profit and loss report share
// them.
struct ReportLineSums {
    std::vector<LocalReportService::LineTotal> lines;
    LocalReportService::OrderFigures orders;
};

// The last period's line sums, kept for the next report that adds them up for the same state.
//
// A period's lines are read on the second database reader, grouped per ids and name, and only then
// joined to the products: so a first open reads the lines while the first reader reads the products
// list, instead of after it.
class ReportLineSumsCache {
public:
    // Starts reading the sources' period beside the lists, unless its sums are kept or being read.
    static void readAhead(const ReportSources& sources);
    // The sums for the sources' state and period: those kept when they are of it, else those read
    // ahead for the same state and period, else read now; then joined to the sources' products on a
    // worker and kept.
    static QCoro::Task<std::shared_ptr<const ReportLineSums>> of(ReportSources sources);
    // The sums kept and the lines read ahead, unless they are of this state and period: taken out of
    // the cache for the caller to free (none when there were none).
    std::shared_ptr<const void> takeUnlessOf(const ReportTableKey& key);
    // For tests: runs on the first reader when a report reads its lines there while the second
    // reader adds up its orders, before the lines' first statement. Empty to stop.
    static void setBeforeLinesBeside(std::function<void()> run);

private:
    // A period's lines grouped, with its order figures: what a read gives before the join.
    struct PeriodLines {
        LineGroups groups;
        LocalReportService::OrderFigures orders;
    };
    // A read of a period's lines under way (or ended) on the second reader.
    struct Reading {
        ReportTableKey key;
        QFuture<DatabaseReader::Outcome> running;
        std::shared_ptr<std::optional<PeriodLines>> lines;
    };
    // The lines read on the first reader, and whether the read was one read transaction.
    struct LinesRead {
        std::shared_ptr<ReportLineSums> sums;
        bool oneSnapshot = false;
    };
    static Reading startReading(const ReportSources& sources);
    // The lines on the first reader and the orders on the second at once; none when a commit may
    // have come between the two reads, so that they may not be of the same state of the file.
    static QCoro::Task<std::shared_ptr<const ReportLineSums>> readBeside(ReportSources sources);
    // The lines and the orders in one read.
    static QCoro::Task<std::shared_ptr<const ReportLineSums>> readTogether(ReportSources sources);
    // Forgets the read ahead; its lines are freed on the reader's thread.
    void dropReading();

    std::optional<ReportTableKey> _key;
    std::shared_ptr<const ReportLineSums> _sums;
    std::optional<Reading> _reading;
};
