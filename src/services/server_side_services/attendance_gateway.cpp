/*
 * Each method hands its arguments unchanged to the static method of the same name in
 * RemoteAttendanceService and awaits it, so results and exceptions reach the caller as they come.
 * The parameters are taken by value, which keeps them in the coroutine's own frame while the
 * request is suspended.
 */
#include "services/server_side_services/attendance_gateway.h"

#include "services/server_side_services/remote_attendance_service.h"

QCoro::Task<QList<RegisterMember>> AttendanceGateway::staffRegister(QString token, QString from, QString to) {
    co_return co_await RemoteAttendanceService::staffRegister(token, from, to);
}

QCoro::Task<QList<Attendance>> AttendanceGateway::list(QString token) {
    co_return co_await RemoteAttendanceService::list(token);
}

QCoro::Task<std::optional<Attendance>> AttendanceGateway::today(QString token) {
    co_return co_await RemoteAttendanceService::today(token);
}

QCoro::Task<QVariantMap> AttendanceGateway::checkIn(QString token) {
    co_return co_await RemoteAttendanceService::checkIn(token);
}

QCoro::Task<QVariantMap> AttendanceGateway::checkOut(QString token) {
    co_return co_await RemoteAttendanceService::checkOut(token);
}

QCoro::Task<QVariantMap> AttendanceGateway::markAllToday(QString token) {
    co_return co_await RemoteAttendanceService::markAllToday(token);
}

// An absent status travels on as it is; RemoteAttendanceService::mark turns it into text when it
// builds the body.
QCoro::Task<QVariantMap> AttendanceGateway::mark(QString token, qint64 employeeId,
                                                 std::optional<QString> status, QString workDate) {
    co_return co_await RemoteAttendanceService::mark(token, employeeId, status, workDate);
}
