#pragma once

#include "core/values/date_range.h"
#include "models/order.h"
#include "providers/reports_provider.h"
#include "support/local_zone_override.h"
#include "support/ready_report.h"
#include "support/report_shop.h"
#include "support/test_environment.h"

#include <QJsonValue>
#include <QString>
#include <QtTest>
#include <memory>
#include <optional>

namespace test_support {

// The first weeks of March 2025, the period most of the report engine's cases read.
inline const DateRange marchFirstWeeks = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

// A stored time, as the shop's rows hold it.
inline QString at(const char* text) {
    return QString::fromLatin1(text);
}

inline ReportItem item(const QJsonValue& name, const QJsonValue& quantity, const QJsonValue& total) {
    return ReportItem{name, quantity, total};
}

// The ground of the report engine's tests: a new database for each case, a zone whose clocks change,
// and the engine under test. A test class derives from it beside QObject, calls startTests() from
// initTestCase(), endTests() from cleanupTestCase(), startCase() from init() and endCase() from
// cleanup().
class ReportsProviderCase {
protected:
    TestEnvironment env;
    std::optional<LocalZoneOverride> zone;
    std::unique_ptr<ReportsProvider> engine;

    ReportsProvider& ready(ReportType type, const std::optional<DateRange>& range = marchFirstWeeks) {
        return readyReport(engine, type, range);
    }

    // After a change of the search, the sort or the category: the shown rows follow off the
    // interface thread.
    void settle(ReportType type) { QTRY_VERIFY(engine->isReady(type)); }

    // A zone whose clocks change: 30 March 2025 has 23 hours, 26 October 2025 has 25.
    void startTests() { zone.emplace("Europe/Berlin"); }
    void endTests() { zone.reset(); }
    void startCase() { env.resetDatabase(); }
    void endCase() { engine.reset(); }
};

} // namespace test_support

using test_support::at;
using test_support::item;
using test_support::marchFirstWeeks;
using test_support::ReportsProviderCase;
