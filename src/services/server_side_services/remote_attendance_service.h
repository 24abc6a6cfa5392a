#pragma once

#include "models/attendance.h"
#include "models/register_member.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The account server's attendance ("/attendance/..."); attendance is kept on the server only. The
// token comes first. Nothing here raises, and the answer's status is never looked at: the body alone
// decides. Reads answer an empty list (or nothing) on any failure, one unreadable element included;
// writes answer a map with "success" (true only for a JSON true) and "message" (the body's
// "message", else its "error"; "Network error: " and the cause when the request or the body failed).
class RemoteAttendanceService {
public:
    // The staff register for the days from..to ("yyyy-MM-dd").
    static QCoro::Task<QList<RegisterMember>> staffRegister(QString token, QString from, QString to);
    // The signed-in user's own history.
    static QCoro::Task<QList<Attendance>> list(QString token);
    // The signed-in user's record of today.
    static QCoro::Task<std::optional<Attendance>> today(QString token);
    // Without a message of their own these answer "Something went wrong".
    static QCoro::Task<QVariantMap> checkIn(QString token);
    static QCoro::Task<QVariantMap> checkOut(QString token);
    static QCoro::Task<QVariantMap> markAllToday(QString token);
    // Marks one day of one employee (by the server's id); no status clears the mark. Without a
    // message of its own the answer's "message" is left empty (an invalid QVariant).
    static QCoro::Task<QVariantMap> mark(QString token, qint64 employeeId, std::optional<QString> status,
                                         QString workDate);
};
