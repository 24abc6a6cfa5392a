/*
 * Supplies the order, wording, icons and days of the range menu, with no state but the fixed list.
 * The days are calendar arithmetic on the local date of the given moment. In the three switches a
 * preset without a case of its own reaches the return at the end: today's range, "Custom Range"
 * and the edit icon.
 */
#include "core/widgets/date_range_presets.h"

const QList<DateRangePreset>& DateRangePresets::all() {
    // Built at the first call and kept until the program ends, so the reference stays good.
    static const QList<DateRangePreset> presets{DateRangePreset::today,     DateRangePreset::yesterday,
                                                DateRangePreset::thisWeek,  DateRangePreset::thisMonth,
                                                DateRangePreset::lastMonth, DateRangePreset::custom};
    return presets;
}

DateRange DateRangePresets::forPreset(DateRangePreset preset, const QDateTime& now) {
    // The local date decides: 23:30 UTC on 4 March is already 5 March at two hours ahead.
    const QDate today = now.toLocalTime().date();
    switch (preset) {
    case DateRangePreset::yesterday:
        return DateRange::ofDays(today.addDays(-1), today.addDays(-1));
    // On a Wednesday 1 - 3 goes back two days, on a Sunday 1 - 7 goes back six, and on a Monday
    // the range is that day alone.
    case DateRangePreset::thisWeek:
        // Monday is day 1 of the week, Sunday day 7.
        return DateRange::ofDays(today.addDays(1 - today.dayOfWeek()), today);
    case DateRangePreset::thisMonth:
        return DateRange::ofDays(QDate(today.year(), today.month(), 1), today);
    case DateRangePreset::lastMonth: {
        // The day before this month's 1st settles month lengths and the turn of the year: 15
        // January 2025 gives 31 December 2024, and the range starts on 1 December 2024.
        const QDate lastDay = QDate(today.year(), today.month(), 1).addDays(-1);
        return DateRange::ofDays(QDate(lastDay.year(), lastDay.month(), 1), lastDay);
    }
    case DateRangePreset::today:
    case DateRangePreset::custom:
        break;
    }
    return DateRange::ofDays(today, today);
}

QString DateRangePresets::menuText(DateRangePreset preset) {
    switch (preset) {
    case DateRangePreset::today:
        return QStringLiteral("Today");
    case DateRangePreset::yesterday:
        return QStringLiteral("Yesterday");
    case DateRangePreset::thisWeek:
        return QStringLiteral("This Week");
    case DateRangePreset::thisMonth:
        return QStringLiteral("This Month");
    case DateRangePreset::lastMonth:
        return QStringLiteral("Last Month");
    case DateRangePreset::custom:
        break;
    }
    return QStringLiteral("Custom Range");
}

QString DateRangePresets::iconName(DateRangePreset preset) {
    switch (preset) {
    case DateRangePreset::today:
        return QStringLiteral("calendar");
    case DateRangePreset::yesterday:
        return QStringLiteral("history");
    case DateRangePreset::thisWeek:
        return QStringLiteral("event_note");
    case DateRangePreset::thisMonth:
        return QStringLiteral("calendar");
    case DateRangePreset::lastMonth:
        return QStringLiteral("chevron_left");
    case DateRangePreset::custom:
        break;
    }
    return QStringLiteral("edit");
}
