/*
 * Builds ordered day ranges from days or moments, tests moments against them and writes their
 * bounds as text.
 */
#include "core/values/date_range.h"

#include "core/values/iso_date_time.h"

DateRange DateRange::ofDays(QDate first, QDate last) {
    // An invalid day is left where it was given, and isValid() then reports the whole range as
    // invalid.
    if (first.isValid() && last.isValid() && last < first) {
        std::swap(first, last);
    }
    return {first, last};
}

DateRange DateRange::spanning(const QDateTime& start, const QDateTime& end) {
    // Local time comes first because it can change the day: 22:30 UTC on 1 March is already 2
    // March at UTC+5.
    return ofDays(start.toLocalTime().date(), end.toLocalTime().date());
}

bool DateRange::contains(const QDateTime& moment) const {
    if (!isValid() || !moment.isValid()) {
        return false;
    }
    return start() <= moment && moment < end();
}

QString DateRange::startText() const {
    return IsoDateTime::format(start());
}

QString DateRange::endText() const {
    return IsoDateTime::format(end());
}

QString DateRange::dayText(QDate day) {
    if (!day.isValid()) {
        return QString();
    }
    return QStringLiteral("%1-%2-%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString DateRange::text() const {
    return dayText(first) + QStringLiteral(" - ") + dayText(last);
}
