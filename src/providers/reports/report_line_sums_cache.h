#pragma once

#include "providers/reports/report_descriptor.h"
#include "services/local_report_service.h"

#include <QCoroTask>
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
class ReportLineSumsCache {
public:
    // The sums for the sources' state and period: those kept when they are of it, else read on the
    // database reader's thread and kept.
    static QCoro::Task<std::shared_ptr<const ReportLineSums>> of(ReportSources sources);

private:
    std::optional<ReportTableKey> _key;
    std::shared_ptr<const ReportLineSums> _sums;
};
