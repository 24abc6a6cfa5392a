#pragma once

#include "models/attendance.h"
#include "models/register_member.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The account server's attendance ("/attendance/..."); attendance is kept on the server only. The
// token comes first. Reads raise, as the other clients do, on anything but a status 200 whose JSON
// body reports "success" true with readable records ("Failed to fetch the staff register" and the
// like, with the status or what was wrong; a time-out or a transport failure as it is), so that a
// failed read is never taken for an empty register. Writes never raise and answer a map with
// "success" (true only for a JSON true) and "message" (the body's "message", else its "error";
// "Network error: " and the cause when the request or the body failed, and then "failure" as well:
// the same in a sentence of the translation table). A 401 or 403 goes to the
// session manager first, which signs the user out when the session was taken over or the account
// locked.
class RemoteAttendanceService {
public:
    // The staff register for the days from..to ("yyyy-MM-dd").
    static QCoro::Task<QList<RegisterMember>> staffRegister(QString token, QString from, QString to);
    // The signed-in user's own history.
    static QCoro::Task<QList<Attendance>> list(QString token);
    // The signed-in user's record of today; nothing when none is recorded.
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
