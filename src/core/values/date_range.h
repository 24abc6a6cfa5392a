#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A span of whole local days, as the reports choose it: from 00:00 of its first day up to, and not
// including, 00:00 of the day after its last day. A moment late in the last second of the last day
// (23:59:59.600) is inside; midnight after it is not. Days are counted by the calendar, never as
// 86,400 seconds, so a day on which the clocks change is still one whole day.
struct DateRange {
    QDate first;
    QDate last;

    // The days from first to last (swapped when given the other way round).
    static DateRange ofDays(QDate first, QDate last);
    // The days that two moments fall on, in local time.
    static DateRange spanning(const QDateTime& start, const QDateTime& end);

    bool isValid() const { return first.isValid() && last.isValid(); }
    // 00:00 of the first day (the first moment of the day where the clocks skip midnight).
    QDateTime start() const { return first.startOfDay(); }
    // 00:00 of the day after the last day: the first moment outside the range.
    QDateTime end() const { return last.addDays(1).startOfDay(); }
    // 23:59:59 of the last day, as the range is shown to people.
    QDateTime shownEnd() const { return QDateTime(last, QTime(23, 59, 59)); }
    bool contains(const QDateTime& moment) const;

    // The bounds as the canonical local texts the stores keep times in: a stored time t is in the
    // range when startText() <= t < endText().
    QString startText() const;
    QString endText() const;

    // "05-03-2025": day and month in two digits, the year as it is.
    static QString dayText(QDate day);
    // "01-03-2025 - 31-03-2025".
    QString text() const;

    bool operator==(const DateRange& other) const = default;
};
