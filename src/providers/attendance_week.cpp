/*
 * Derives the register's days, label and status steps from one stored date, the last day of the
 * week.
 */
#include "providers/attendance_week.h"

#include <QLocale>
#include <QStringList>

QList<QDate> AttendanceWeek::days() const {
    QList<QDate> days;
    for (int offset = 6; offset >= 0; --offset) {
        days.append(_end.addDays(-offset));
    }
    return days;
}

AttendanceWeek AttendanceWeek::shifted(int delta, QDate today) const {
    const QDate end = _end.addDays(7 * delta);
    // With an end of 2025-03-20 and today 2025-03-22, a week forward gives 2025-03-27 and is cut
    // to 2025-03-22, a move of two days.
    return AttendanceWeek(end > today ? today : end);
}

QString AttendanceWeek::label() const {
    const QLocale english = QLocale::c();
    return english.toString(start(), QStringLiteral("dd MMM")) + QStringLiteral(" – ") +
           english.toString(_end, QStringLiteral("dd MMM yyyy"));
}

QString AttendanceWeek::dayText(QDate day) {
    return QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> AttendanceWeek::nextStatus(const std::optional<QString>& current) {
    static const QStringList cycle{QStringLiteral("Present"), QStringLiteral("Absent"),
                                   QStringLiteral("Leave"), QStringLiteral("Half")};
    if (!current) {
        return cycle.first();
    }
    const qsizetype position = cycle.indexOf(*current);
    // An unknown word has position -1, and "Half" has 3, where 3 + 1 reaches the size of 4: both
    // give no status.
    if (position < 0 || position + 1 >= cycle.size()) {
        return std::nullopt;
    }
    return cycle.at(position + 1);
}
