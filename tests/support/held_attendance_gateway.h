#pragma once

#include "services/server_side_services/attendance_gateway.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <coroutine>
#include <functional>

// One attendance request as the gateway received it.
struct HeldAttendanceCall {
    QString kind; // "register", "list", "today", "checkIn", "checkOut", "markAllToday", "mark"
    QString token;
    QString from;
    QString to;
    qint64 employeeId = 0;
    std::optional<QString> status;
    QString workDate;

    static HeldAttendanceCall of(const char* kind, const QString& token) {
        HeldAttendanceCall call;
        call.kind = QString::fromLatin1(kind);
        call.token = token;
        return call;
    }
};

// An attendance gateway whose replies wait until the test releases them, one by one in any order
// (or at once, with holding off), so that replies can arrive as a slow network would deliver them.
// Each reply is computed when it is released, from the answer functions below.
class HeldAttendanceGateway : public AttendanceGateway {
public:
    bool holding = true;
    QList<HeldAttendanceCall> calls;

    std::function<QList<RegisterMember>(const HeldAttendanceCall&)> registerAnswer =
        [](const HeldAttendanceCall&) {
            return QList<RegisterMember>();
        };
    std::function<QList<Attendance>(const HeldAttendanceCall&)> listAnswer = [](const HeldAttendanceCall&) {
        return QList<Attendance>();
    };
    std::function<std::optional<Attendance>(const HeldAttendanceCall&)> todayAnswer =
        [](const HeldAttendanceCall&) {
            return std::optional<Attendance>();
        };
    std::function<QVariantMap(const HeldAttendanceCall&)> writeAnswer = [](const HeldAttendanceCall&) {
        return QVariantMap{{QStringLiteral("success"), true},
                           {QStringLiteral("message"), QStringLiteral("Done")}};
    };

    // Lets the call with this position in calls answer (at once, when it is waiting).
    void release(int call) {
        _open.insert(call);
        if (const auto waiting = _waiting.take(call)) {
            waiting.resume();
        }
    }
    void releaseAll() {
        holding = false;
        for (int call = 0; call < calls.size(); ++call) {
            release(call);
        }
    }
    // Whether the call was made and has not answered yet.
    bool isWaiting(int call) const { return call < calls.size() && !_answered.contains(call); }
    QStringList kinds() const {
        QStringList names;
        for (const HeldAttendanceCall& call : calls) {
            names << call.kind;
        }
        return names;
    }

    QCoro::Task<QList<RegisterMember>> staffRegister(QString token, QString from, QString to) override {
        HeldAttendanceCall call = HeldAttendanceCall::of("register", token);
        call.from = from;
        call.to = to;
        const int index = co_await turn(call);
        co_return registerAnswer(calls.at(index));
    }
    QCoro::Task<QList<Attendance>> list(QString token) override {
        const int index = co_await turn(HeldAttendanceCall::of("list", token));
        co_return listAnswer(calls.at(index));
    }
    QCoro::Task<std::optional<Attendance>> today(QString token) override {
        const int index = co_await turn(HeldAttendanceCall::of("today", token));
        co_return todayAnswer(calls.at(index));
    }
    QCoro::Task<QVariantMap> checkIn(QString token) override {
        const int index = co_await turn(HeldAttendanceCall::of("checkIn", token));
        co_return writeAnswer(calls.at(index));
    }
    QCoro::Task<QVariantMap> checkOut(QString token) override {
        const int index = co_await turn(HeldAttendanceCall::of("checkOut", token));
        co_return writeAnswer(calls.at(index));
    }
    QCoro::Task<QVariantMap> markAllToday(QString token) override {
        const int index = co_await turn(HeldAttendanceCall::of("markAllToday", token));
        co_return writeAnswer(calls.at(index));
    }
    QCoro::Task<QVariantMap> mark(QString token, qint64 employeeId, std::optional<QString> status,
                                  QString workDate) override {
        HeldAttendanceCall call = HeldAttendanceCall::of("mark", token);
        call.employeeId = employeeId;
        call.status = status;
        call.workDate = workDate;
        const int index = co_await turn(call);
        co_return writeAnswer(calls.at(index));
    }

private:
    // Suspends a held call until release() resumes it.
    struct Hold {
        HeldAttendanceGateway* gateway;
        int index;
        bool await_ready() const noexcept { return !gateway->holding || gateway->_open.contains(index); }
        void await_suspend(std::coroutine_handle<> handle) { gateway->_waiting.insert(index, handle); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<int> turn(HeldAttendanceCall call) {
        const int index = static_cast<int>(calls.size());
        calls.append(call);
        co_await Hold{this, index};
        _answered.insert(index);
        co_return index;
    }

    QHash<int, std::coroutine_handle<>> _waiting;
    QSet<int> _open;
    QSet<int> _answered;
};
