#pragma once

#include "core/values/date_range.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The ranges the date-range control offers, in its menu's order.
enum class DateRangePreset { today, yesterday, thisWeek, thisMonth, lastMonth, custom };

// The days each preset covers at a given local time, counted by the calendar (a day on which the
// clocks change is one day, as any other). Weeks start on Monday.
class DateRangePresets {
public:
    static const QList<DateRangePreset>& all();

    // The preset's days at now: today; yesterday; this week from its Monday to today; this month
    // from its 1st to today; the whole previous month. Custom gives today's range (the control asks
    // the picker instead).
    static DateRange forPreset(DateRangePreset preset, const QDateTime& now = QDateTime::currentDateTime());

    // The menu's English text ("Today", "This Week", "Custom Range", ...).
    static QString menuText(DateRangePreset preset);
    // The menu entry's icon (an AppIcons name).
    static QString iconName(DateRangePreset preset);
};
