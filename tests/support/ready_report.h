#pragma once

#include "core/values/date_range.h"
#include "providers/reports_provider.h"
#include "support/run_task.h"

#include <memory>
#include <optional>

// A new report engine held by `engine`, with the range applied (none: its default 31 days), the
// report watched, loaded and made.
inline ReportsProvider& readyReport(std::unique_ptr<ReportsProvider>& engine, ReportType type,
                                    const std::optional<DateRange>& range) {
    engine = std::make_unique<ReportsProvider>();
    if (range) {
        engine->setDateRange(*range);
    }
    engine->watch(type);
    test_support::runTask(engine->loadAll());
    test_support::runTask(engine->prepare(type));
    return *engine;
}
