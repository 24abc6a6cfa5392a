/*
 * Chooses the rows to show by filtering row indexes and then sorting them, while the rows
 * themselves stay in place. The filter and the comparison come from the derived report.
 */
#include "providers/reports/report_table.h"

#include <algorithm>

ShownFigures ReportTable::shownFigures(const std::vector<qint32>&) const {
    return {};
}

std::vector<qint32> ReportTable::shownRows(const ReportFilter& filter, const QString& sortKey,
                                           bool ascendingOrder) const {
    const Keep keep = keeps(filter);
    std::vector<qint32> shown;
    shown.reserve(static_cast<size_t>(size()));
    for (qint32 index = 0; index < size(); ++index) {
        if (keep(index)) {
            shown.push_back(index);
        }
    }
    if (sortKey.isEmpty()) {
        return shown;
    }
    const Less less = ascending(sortKey);
    if (!less) {
        return shown;
    }
    if (ascendingOrder) {
        std::stable_sort(shown.begin(), shown.end(), less);
    } else {
        // Swapping the arguments, instead of reversing an ascending result, leaves equal rows in
        // the report's own order.
        std::stable_sort(shown.begin(), shown.end(), [&less](qint32 a, qint32 b) { return less(b, a); });
    }
    return shown;
}
