#pragma once

#include "models/attendance.h"
#include "models/register_member.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The attendance requests as the attendance state holder makes them. This one sends them to the
// account server through RemoteAttendanceService; tests put one in its place that answers when
// they choose, to play replies in any order.
class AttendanceGateway {
public:
    virtual ~AttendanceGateway() = default;

    virtual QCoro::Task<QList<RegisterMember>> staffRegister(QString token, QString from, QString to);
    virtual QCoro::Task<QList<Attendance>> list(QString token);
    virtual QCoro::Task<std::optional<Attendance>> today(QString token);
    virtual QCoro::Task<QVariantMap> checkIn(QString token);
    virtual QCoro::Task<QVariantMap> checkOut(QString token);
    virtual QCoro::Task<QVariantMap> markAllToday(QString token);
    virtual QCoro::Task<QVariantMap> mark(QString token, qint64 employeeId, std::optional<QString> status,
                                          QString workDate);
};
