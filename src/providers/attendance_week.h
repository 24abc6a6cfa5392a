#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The seven days the attendance register shows, ending on a chosen day (today when the screen
// opens), oldest first, and the rules of moving them: a week back has no limit, a week forward never
// ends after today. Also the cycle a tap on a day walks through.
class AttendanceWeek {
public:
    explicit AttendanceWeek(QDate end)
        : _end(end) {}

    QDate end() const { return _end; }
    QDate start() const { return _end.addDays(-6); }
    QList<QDate> days() const;

    // delta weeks later (-1 or +1), clamped so that the week never ends after today.
    AttendanceWeek shifted(int delta, QDate today) const;
    // Whether a week forward is offered: the week ends before today.
    bool canGoNext(QDate today) const { return _end < today; }

    // "14 Mar – 20 Mar 2025", month names in English whatever the language.
    QString label() const;

    // A day as the server names it: "yyyy-MM-dd".
    static QString dayText(QDate day);
    // The status after a tap on a day holding current: none → "Present" → "Absent" → "Leave" →
    // "Half" → none. Any other word clears the day.
    static std::optional<QString> nextStatus(const std::optional<QString>& current);

private:
    QDate _end;
};
