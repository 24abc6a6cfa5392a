#pragma once

#include "models/attendance.h"
#include "models/register_member.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AttendanceGateway;

// Attendance as the account server keeps it (nothing of it is stored here): the staff register of
// seven days with the marking of one day and of everyone present today, and the signed-in user's own
// check-in, check-out, today's record and history. Every request carries the token of the signed-in
// account; without one (a sign-in the server did not take part in) nothing is sent, nothing of the
// server's is held, and signInNeeded() says so until a read with a token answers.
//
// A read the server failed (no answer, a refusal, an answer that cannot be read) is never taken for
// an empty register or an empty history: registerFailure() or mineFailure() then says why (a sentence
// of the translation table, the detail in the log), until the next read of that kind succeeds. Nor is
// a failed read of today's record taken for a day without a check-in (todayUnknown()).
//
// Replies can arrive in any order: only the reply of the newest register request (a load, or the
// reload after a mark) fills the register, and only the newest own-records request fills today's
// record and the history. A mark shows at once and is put back when the server refuses it, but only
// while the day still holds what that mark set. When another user signs in, everything held is
// dropped, and so is every reply still on its way.
class AttendanceProvider : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit AttendanceProvider(QObject* parent = nullptr);
    ~AttendanceProvider() override;

    // A register or own-records load is running.
    bool loading() const { return _loadsRunning > 0; }
    // A check-in, check-out or mark-all is running.
    bool busy() const { return _punchesRunning > 0; }
    const std::optional<Attendance>& today() const { return _today; }
    const QList<Attendance>& mine() const { return _mine; }
    const QList<RegisterMember>& members() const { return _members; }
    // Why the last register read failed (its rows are then empty); nothing after a read that worked.
    const std::optional<QString>& registerFailure() const { return _registerFailure; }
    // Why the last read of today's record or of the history failed; nothing after one that worked.
    const std::optional<QString>& mineFailure() const { return _mineFailure; }
    // The last read of today's record failed: whether the user checked in or out today is not known.
    bool todayUnknown() const { return _todayUnknown; }
    // The session has no token the server gave: the register, today's record and the history cannot
    // be read, nor a check-in sent (todayUnknown() holds as well).
    bool signInNeeded() const { return _signInNeeded; }
    // Why, as the screen and a refused write say it (a sentence of the translation table).
    static constexpr const char* signInNeededText =
        "Attendance is kept on the account server, and this session has no sign-in to reach it: sign "
        "in again.";
    // The days of the last register request ("yyyy-MM-dd").
    const std::optional<QString>& from() const { return _from; }
    const std::optional<QString>& to() const { return _to; }

    // The register of the days from..to. A failed read empties the rows and keeps its cause in
    // registerFailure().
    QCoro::Task<void> loadRegister(QString from, QString to);
    // Today's record, then the history; a failed read empties what it reads and keeps its cause in
    // mineFailure().
    QCoro::Task<void> loadMine();
    // Marks one day of one employee (no status clears it); reports nothing.
    QCoro::Task<void> markCell(QString workDate, qint64 employeeId, std::optional<QString> status);
    // A tap on a day of a register row: the day steps to its next status and is sent. Days after
    // today, and days outside the register the rows were loaded for, are left alone.
    QCoro::Task<void> cycleCell(qint64 employeeId, QDate day);
    // The reply maps hold "success" and "message" (signInNeededText without a token), and "failure"
    // for a request that was not sent or got no readable answer (RemoteAttendanceService).
    QCoro::Task<QVariantMap> markAllToday();
    QCoro::Task<QVariantMap> checkIn();
    QCoro::Task<QVariantMap> checkOut();

    // The user signed in now (an empty key for nobody). Another user than before empties the holder.
    void setSignedInUser(const QString& userKey);
    // The day the clock says it is.
    QDate currentDate() const { return _clock().date(); }

    void setClock(Clock clock) { _clock = std::move(clock); }
    void setGateway(std::unique_ptr<AttendanceGateway> gateway);

signals:
    void changed();

private:
    class Running;

    QCoro::Task<QVariantMap> punch(bool checkingIn);
    // Read the signed-in user's day and history, or the staff register of a span, into the holder,
    // unless another user signed in or a newer read of the same kind started meanwhile (the register
    // tells whether it took its rows).
    QCoro::Task<void> readMine(std::shared_ptr<AttendanceGateway> gateway, QString token, quint64 session,
                               quint64 request);
    QCoro::Task<bool> readRegister(std::shared_ptr<AttendanceGateway> gateway, QString token, QString from,
                                   QString to, quint64 session, quint64 request);
    // Whether a reply of a request started in this session may still change the holder.
    bool sameSession(quint64 session) const { return session == _session; }
    // Puts a day back to what it held before a mark, unless it changed since.
    void rollBack(qint64 employeeId, const QString& workDate, const std::optional<QString>& marked,
                  const std::optional<QString>& previous);
    RegisterMember* memberOf(qint64 employeeId);
    // No token to ask the server with: everything of the server's is dropped.
    void noteSignInMissing();

    std::shared_ptr<AttendanceGateway> _gateway;
    Clock _clock = [] {
        return QDateTime::currentDateTime();
    };
    QString _userKey;
    quint64 _session = 0;
    quint64 _registerRequest = 0;
    quint64 _mineRequest = 0;
    int _loadsRunning = 0;
    int _punchesRunning = 0;

    std::optional<Attendance> _today;
    QList<Attendance> _mine;
    QList<RegisterMember> _members;
    std::optional<QString> _from;
    std::optional<QString> _to;
    std::optional<QString> _registerFailure;
    std::optional<QString> _mineFailure;
    bool _todayUnknown = false;
    bool _signInNeeded = false;
    // The days the rows in _members were answered for.
    std::optional<QString> _membersFrom;
    std::optional<QString> _membersTo;
};
