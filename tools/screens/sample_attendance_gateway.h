#pragma once

#include "services/server_side_services/attendance_gateway.h"

#include <QDate>

// Attendance as the pictures show it, made up from the shop's own employees: a week of marks for the
// register, and for a staff user a check-in this morning with a few days of history. Nothing is
// sent anywhere.
class SampleAttendanceGateway : public AttendanceGateway {
public:
    explicit SampleAttendanceGateway(QDate today);

    QCoro::Task<QList<RegisterMember>> staffRegister(QString token, QString from, QString to) override;
    QCoro::Task<QList<Attendance>> list(QString token) override;
    QCoro::Task<std::optional<Attendance>> today(QString token) override;

private:
    QDate _today;
};
