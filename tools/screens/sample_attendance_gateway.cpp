/*
 * Answers attendance requests with data worked out from the date given at construction and the
 * locally stored employees. The marks come from arithmetic on the day number and the employee's
 * row, not from chance, so the same date and employees give the same pictures. The coroutines
 * await nothing and ignore the token.
 */
#include "sample_attendance_gateway.h"

#include "services/local_employee_service.h"

#include <QStringList>

SampleAttendanceGateway::SampleAttendanceGateway(QDate today)
    : _today(today) {}

QCoro::Task<QList<RegisterMember>> SampleAttendanceGateway::staffRegister(QString, QString from, QString to) {
    static const QStringList pattern{QStringLiteral("Present"), QStringLiteral("Present"),
                                     QStringLiteral("Absent"),  QStringLiteral("Present"),
                                     QStringLiteral("Leave"),   QStringLiteral("Present"),
                                     QStringLiteral("Half")};
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    QList<RegisterMember> members;
    int row = 0;
    for (const Employee& employee : LocalEmployeeService::instance().getAllEmployees()) {
        // The register holds eight employees at most.
        if (row == 8) {
            break;
        }
        RegisterMember member;
        member.employeeId = employee.id.value_or(row + 1);
        member.name = employee.fullName();
        member.designation = employee.designation.value_or(QString());
        // Both ends of the range count, but the marks stop at yesterday.
        for (QDate day = first; day <= last && day < _today; day = day.addDays(1)) {
            // Leaves every ninth day unmarked, one day earlier for each further row, so the gaps
            // do not line up in a column.
            if ((day.toJulianDay() + row) % 9 != 0) {
                // Stepping by 3 through 7 marks reaches each of them in seven days: from index 0
                // the order is 0, 3, 6, 2, 5, 1, 4, or Present, Present, Half, Absent, Present,
                // Present, Leave.
                member.days.insert(
                    day.toString(QStringLiteral("yyyy-MM-dd")),
                    pattern.at(static_cast<int>((day.toJulianDay() * 3 + row) % pattern.size())));
            }
        }
        // Not summed from the marks above: on the 20th, rows 0 to 3 get 4.5, 5, 6.5 and 7. Early
        // in the month the day number caps the whole part.
        member.mtd = qMin(_today.day(), 4 + row) + (row % 2 == 0 ? 0.5 : 0.0);
        members.append(member);
        ++row;
    }
    co_return members;
}

QCoro::Task<std::optional<Attendance>> SampleAttendanceGateway::today(QString) {
    Attendance record;
    record.workDate = QDateTime(_today, QTime(0, 0));
    record.checkIn = QDateTime(_today, QTime(9, 5));
    co_return record;
}

QCoro::Task<QList<Attendance>> SampleAttendanceGateway::list(QString) {
    QList<Attendance> days;
    for (int back = 0; back < 6; ++back) {
        Attendance record;
        const QDate day = _today.addDays(-back);
        record.workDate = QDateTime(day, QTime(0, 0));
        // Today's line agrees with today's record.
        record.checkIn = QDateTime(day, QTime(9, back == 0 ? 5 : back * 7 % 30));
        // Today has no check-out yet; the five earlier days end between 17:14 and 17:30.
        if (back > 0) {
            record.checkOut = QDateTime(day, QTime(17, 10 + back * 4));
        }
        days.append(record);
    }
    co_return days;
}
