#include "providers/attendance_provider.h"

#include "core/token_store.h"
#include "providers/attendance_week.h"
#include "services/server_side_services/attendance_gateway.h"

#include <QPointer>
#include <exception>

namespace {
QVariantMap sessionExpired() {
    return QVariantMap{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QStringLiteral("Session expired")}};
}

bool succeeded(const QVariantMap& reply) {
    return reply.value(QStringLiteral("success")).toBool();
}

QCoro::Task<std::optional<QString>> attendanceToken() {
    std::optional<QString> token = co_await TokenStore::getToken();
    if (token && token->isEmpty()) {
        token.reset();
    }
    co_return token;
}
} // namespace

AttendanceProvider::AttendanceProvider(QObject* parent)
    : QObject(parent)
    , _gateway(std::make_shared<AttendanceGateway>()) {}

AttendanceProvider::~AttendanceProvider() = default;

void AttendanceProvider::setGateway(std::unique_ptr<AttendanceGateway> gateway) {
    _gateway = std::move(gateway);
}

void AttendanceProvider::setSignedInUser(const QString& userKey) {
    if (userKey == _userKey) {
        return;
    }
    _userKey = userKey;
    ++_session;
    _loadsRunning = 0;
    _punchesRunning = 0;
    _today.reset();
    _mine.clear();
    _members.clear();
    _from.reset();
    _to.reset();
    _membersFrom.reset();
    _membersTo.reset();
    emit changed();
}

RegisterMember* AttendanceProvider::memberOf(qint64 employeeId) {
    for (RegisterMember& member : _members) {
        if (member.employeeId == employeeId) {
            return &member;
        }
    }
    return nullptr;
}

QCoro::Task<void> AttendanceProvider::loadRegister(QString from, QString to) {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    const quint64 request = ++_registerRequest;
    _from = from;
    _to = to;
    ++_loadsRunning;
    emit changed();
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await attendanceToken();
        if (self && sameSession(session) && token) {
            QList<RegisterMember> members = co_await gateway->staffRegister(*token, from, to);
            if (self && sameSession(session) && request == _registerRequest) {
                _members = std::move(members);
                _membersFrom = from;
                _membersTo = to;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && sameSession(session)) {
        --_loadsRunning;
        emit changed();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AttendanceProvider::loadMine() {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    const quint64 request = ++_mineRequest;
    ++_loadsRunning;
    emit changed();
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await attendanceToken();
        if (self && sameSession(session) && token) {
            std::optional<Attendance> today = co_await gateway->today(*token);
            if (self && sameSession(session) && request == _mineRequest) {
                _today = std::move(today);
                QList<Attendance> mine = co_await gateway->list(*token);
                if (self && sameSession(session) && request == _mineRequest) {
                    _mine = std::move(mine);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && sameSession(session)) {
        --_loadsRunning;
        emit changed();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void AttendanceProvider::rollBack(qint64 employeeId, const QString& workDate,
                                  const std::optional<QString>& marked,
                                  const std::optional<QString>& previous) {
    RegisterMember* member = memberOf(employeeId);
    if (member == nullptr) {
        return;
    }
    const std::optional<QString> now =
        member->days.contains(workDate) ? std::optional<QString>(member->days.value(workDate)) : std::nullopt;
    if (now != marked) {
        // Another mark or a fresh register changed the day since: that is what stands.
        return;
    }
    if (previous) {
        member->days.insert(workDate, *previous);
    } else {
        member->days.remove(workDate);
    }
    emit changed();
}

QCoro::Task<void> AttendanceProvider::markCell(QString workDate, qint64 employeeId,
                                               std::optional<QString> status) {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    bool shown = false;
    std::optional<QString> previous;
    if (RegisterMember* member = memberOf(employeeId)) {
        shown = true;
        if (member->days.contains(workDate)) {
            previous = member->days.value(workDate);
        }
        if (status) {
            member->days.insert(workDate, *status);
        } else {
            member->days.remove(workDate);
        }
        emit changed();
    }
    const std::optional<QString> token = co_await attendanceToken();
    if (!self || !sameSession(session)) {
        co_return;
    }
    if (!token) {
        if (shown) {
            rollBack(employeeId, workDate, status, previous);
        }
        co_return;
    }
    const QVariantMap reply = co_await gateway->mark(*token, employeeId, status, workDate);
    if (!self || !sameSession(session)) {
        co_return;
    }
    if (!succeeded(reply)) {
        if (shown) {
            rollBack(employeeId, workDate, status, previous);
        }
        co_return;
    }
    if (_from && _to) {
        const QString from = *_from;
        const QString to = *_to;
        const quint64 request = ++_registerRequest;
        QList<RegisterMember> members = co_await gateway->staffRegister(*token, from, to);
        if (!self || !sameSession(session) || request != _registerRequest) {
            co_return;
        }
        _members = std::move(members);
        _membersFrom = from;
        _membersTo = to;
    }
    emit changed();
}

QCoro::Task<void> AttendanceProvider::cycleCell(qint64 employeeId, QDate day) {
    if (day > currentDate() || !_membersFrom || !_membersTo) {
        co_return;
    }
    const QString dayText = AttendanceWeek::dayText(day);
    // Texts of the one canonical form compare in time order.
    if (dayText < *_membersFrom || dayText > *_membersTo) {
        co_return;
    }
    const RegisterMember* member = memberOf(employeeId);
    if (member == nullptr) {
        co_return;
    }
    const std::optional<QString> current =
        member->days.contains(dayText) ? std::optional<QString>(member->days.value(dayText)) : std::nullopt;
    co_await markCell(dayText, employeeId, AttendanceWeek::nextStatus(current));
}

QCoro::Task<QVariantMap> AttendanceProvider::markAllToday() {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    ++_punchesRunning;
    emit changed();
    QVariantMap reply;
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await attendanceToken();
        if (!token) {
            reply = sessionExpired();
        } else if (self && sameSession(session)) {
            reply = co_await gateway->markAllToday(*token);
            if (self && sameSession(session) && succeeded(reply) && _from && _to) {
                const QString from = *_from;
                const QString to = *_to;
                const quint64 request = ++_registerRequest;
                QList<RegisterMember> members = co_await gateway->staffRegister(*token, from, to);
                if (self && sameSession(session) && request == _registerRequest) {
                    _members = std::move(members);
                    _membersFrom = from;
                    _membersTo = to;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && sameSession(session)) {
        --_punchesRunning;
        emit changed();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return reply;
}

QCoro::Task<QVariantMap> AttendanceProvider::checkIn() {
    co_return co_await punch(true);
}

QCoro::Task<QVariantMap> AttendanceProvider::checkOut() {
    co_return co_await punch(false);
}

QCoro::Task<QVariantMap> AttendanceProvider::punch(bool checkingIn) {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    ++_punchesRunning;
    emit changed();
    QVariantMap reply;
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await attendanceToken();
        if (!token) {
            reply = sessionExpired();
        } else if (self && sameSession(session)) {
            if (checkingIn) {
                reply = co_await gateway->checkIn(*token);
            } else {
                reply = co_await gateway->checkOut(*token);
            }
            if (self && sameSession(session) && succeeded(reply)) {
                const quint64 request = ++_mineRequest;
                std::optional<Attendance> today = co_await gateway->today(*token);
                if (self && sameSession(session) && request == _mineRequest) {
                    _today = std::move(today);
                    QList<Attendance> mine = co_await gateway->list(*token);
                    if (self && sameSession(session) && request == _mineRequest) {
                        _mine = std::move(mine);
                    }
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && sameSession(session)) {
        --_punchesRunning;
        emit changed();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return reply;
}
