/*
 * Sends attendance requests through the gateway and keeps the answers for the screen to show. A
 * load, a mark or a punch copies the gateway and the session number, waits for the stored token,
 * and after a wait checks that the holder lives and the session is unchanged before it writes a
 * member. Reads also carry a number from _registerRequest or _mineRequest, so a newer read voids
 * the older one's reply. Successful punches reload the own records, and successful marks reload
 * the register if one was requested. readRegister() and readMine() emit nothing: their callers
 * announce the change.
 */
#include "providers/attendance_provider.h"

#include "core/network/request_failure.h"
#include "core/shell/app_error.h"
#include "providers/attendance_week.h"
#include "providers/sync/synced_rows.h"
#include "services/server_side_services/attendance_gateway.h"

#include <QDebug>
#include <QPointer>

namespace {
// Nothing was sent: the request's failure in the program's own words, as the attendance client gives
// one that failed on its way.
QVariantMap signInMissing() {
    const QString why = QString::fromLatin1(AttendanceProvider::signInNeededText);
    return QVariantMap{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), why},
                       {QStringLiteral("failure"), why}};
}

// A map without the key reads as false, so an empty reply counts as not succeeded.
bool succeeded(const QVariantMap& reply) {
    return reply.value(QStringLiteral("success")).toBool();
}

// Why a read failed, as the screen says it; the log keeps the detail.
QString readFailure(const std::exception& error, const char* what) {
    qWarning().noquote() << QString::fromLatin1(what) + QStringLiteral(" not read: ") + AppError::messageOf(error);
    return RequestFailure::sentenceOf(error);
}

} // namespace

// While it lives, one more request of its kind counts as running (loading() or busy()); the count
// drops and listeners hear of it when the request ends, also by an exception, unless the holder is
// gone or another user signed in meanwhile.
class AttendanceProvider::Running {
public:
    // Listeners are told from inside the constructor, so whatever they should see along with the
    // raised count has to be set before a Running is made, as loadRegister() does with _from and
    // _to.
    Running(AttendanceProvider* provider, int AttendanceProvider::*count)
        : _provider(provider)
        , _count(count)
        , _session(provider->_session) {
        ++(provider->*count);
        emit provider->changed();
    }
    ~Running() {
        // setSignedInUser() puts the counts back to 0, so a request of an earlier session must not
        // subtract: one old load ending late would make _loadsRunning -1, the next load would
        // raise it only to 0, and loading() would stay false while it runs.
        if (_provider && _provider->sameSession(_session)) {
            --(_provider.data()->*_count);
            emit _provider->changed();
        }
    }
    // A copy would lower the count a second time for a single raise.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    QPointer<AttendanceProvider> _provider;
    int AttendanceProvider::*_count;
    quint64 _session;
};

AttendanceProvider::AttendanceProvider(QObject* parent)
    : QObject(parent)
    , _gateway(std::make_shared<AttendanceGateway>()) {}

AttendanceProvider::~AttendanceProvider() = default;

// Requests already running hold their own shared copy of the earlier gateway, which therefore
// lives until the last of them ends.
void AttendanceProvider::setGateway(std::unique_ptr<AttendanceGateway> gateway) {
    _gateway = std::move(gateway);
}

void AttendanceProvider::setSignedInUser(const QString& userKey) {
    if (userKey == _userKey) {
        return;
    }
    _userKey = userKey;
    // This step voids the replies still on their way, since they compare the number they started
    // with. The two request numbers need no reset: they only have to differ from those of earlier
    // reads.
    ++_session;
    _loadsRunning = 0;
    _punchesRunning = 0;
    _today.reset();
    _mine.clear();
    _members.clear();
    _from.reset();
    _to.reset();
    _registerFailure.reset();
    _mineFailure.reset();
    _todayUnknown = false;
    _signInNeeded = false;
    _membersFrom.reset();
    _membersTo.reset();
    emit changed();
}

// _from and _to stay, so the screen still names the week that was asked for. _todayUnknown is
// raised because an empty _today alone would look like a day without a check-in.
void AttendanceProvider::noteSignInMissing() {
    _signInNeeded = true;
    // Nothing of the server's is known: no register, no record of today, no history.
    _members.clear();
    _membersFrom.reset();
    _membersTo.reset();
    _registerFailure.reset();
    _today.reset();
    _todayUnknown = true;
    _mine.clear();
    _mineFailure.reset();
    emit changed();
}

// The pointer leads into _members, which a load or a change of user replaces, so it must not be
// kept across a co_await. An employee without a row gives null.
RegisterMember* AttendanceProvider::memberOf(qint64 employeeId) {
    for (RegisterMember& member : _members) {
        if (member.employeeId == employeeId) {
            return &member;
        }
    }
    return nullptr;
}

// Answers true when it wrote its outcome into the holder, a failure included, and false when the
// reply came too late and nothing was touched.
QCoro::Task<bool> AttendanceProvider::readRegister(std::shared_ptr<AttendanceGateway> gateway, QString token,
                                                   QString from, QString to, quint64 session, quint64 request) {
    QPointer<AttendanceProvider> self(this);
    QList<RegisterMember> members;
    std::optional<QString> failure;
    try {
        members = co_await gateway->staffRegister(token, from, to);
    } catch (const std::exception& error) {
        failure = readFailure(error, "Staff register");
    }
    // The holder is tested first because the other two tests read its members. If load 4 is
    // followed by load 5, reply 4 stops here even when it arrives last.
    if (!self || !sameSession(session) || request != _registerRequest) {
        co_return false;
    }
    _signInNeeded = false;
    if (failure) {
        // The rows held are another week's, or what a mark changed: none of them is shown as read.
        _members.clear();
        _membersFrom.reset();
        _membersTo.reset();
        _registerFailure = failure;
        co_return true;
    }
    _registerFailure.reset();
    _members = std::move(members);
    // Rows and their span are stored together, because _from and _to may already name a week whose
    // rows are not here yet; cycleCell() relies on this pair.
    _membersFrom = from;
    _membersTo = to;
    co_return true;
}

QCoro::Task<void> AttendanceProvider::readMine(std::shared_ptr<AttendanceGateway> gateway, QString token,
                                               quint64 session, quint64 request) {
    QPointer<AttendanceProvider> self(this);
    std::optional<QString> failure;
    std::optional<Attendance> today;
    try {
        today = co_await gateway->today(token);
    } catch (const std::exception& error) {
        failure = readFailure(error, "Today's attendance");
    }
    if (!self || !sameSession(session) || request != _mineRequest) {
        co_return;
    }
    _signInNeeded = false;
    // After a failed read the local record is still empty, so this also drops the one held before.
    _today = std::move(today);
    // Without today's record nobody can tell whether the user has checked in.
    _todayUnknown = failure.has_value();
    QList<Attendance> mine;
    try {
        // The history is asked for even when today's record failed, so either can be shown without
        // the other.
        mine = co_await gateway->list(token);
    } catch (const std::exception& error) {
        const QString cause = readFailure(error, "Own attendance");
        // The first cause is kept: the history's is used only when today's record was read.
        failure = failure.value_or(cause);
    }
    if (!self || !sameSession(session) || request != _mineRequest) {
        co_return;
    }
    _mine = std::move(mine);
    _mineFailure = failure;
}

QCoro::Task<void> AttendanceProvider::loadRegister(QString from, QString to) {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    // Numbered before the token is waited for, so the order of the calls decides which load is
    // newest, not the order in which their tokens arrive.
    const quint64 request = ++_registerRequest;
    _from = from;
    _to = to;
    const Running running(this, &AttendanceProvider::_loadsRunning);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !sameSession(session) || request != _registerRequest) {
        co_return;
    }
    if (!token) {
        noteSignInMissing();
        co_return;
    }
    co_await readRegister(gateway, *token, from, to, session, request);
}

QCoro::Task<void> AttendanceProvider::loadMine() {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    const quint64 request = ++_mineRequest;
    const Running running(this, &AttendanceProvider::_loadsRunning);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !sameSession(session) || request != _mineRequest) {
        co_return;
    }
    if (!token) {
        noteSignInMissing();
        co_return;
    }
    co_await readMine(gateway, *token, session, request);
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
    // No value stands for a day without an entry. If "Present" was marked "Absent" and the day
    // still holds "Absent", "Present" returns; if a second tap has made it "Leave", the refusal of
    // the first changes nothing.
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
    // An employee without a row here is still sent to the server; there is just nothing to show
    // early or to put back.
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
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!self || !sameSession(session)) {
        co_return;
    }
    if (!token) {
        if (shown) {
            rollBack(employeeId, workDate, status, previous);
        }
        // Nothing was sent: the holder says a sign-in is needed, as a check-in without one does.
        noteSignInMissing();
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
        // The span is read now, not when the mark began, so a week chosen meanwhile is the one
        // reloaded. The new number voids a load still running, whose older answer could lack this
        // mark.
        const bool taken = co_await readRegister(gateway, *token, *_from, *_to, session, ++_registerRequest);
        if (!taken) {
            co_return;
        }
    }
    emit changed();
}

QCoro::Task<void> AttendanceProvider::cycleCell(qint64 employeeId, QDate day) {
    // The span of the held rows counts, not the requested one: while another week loads, the old
    // rows are still on screen.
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
    const Running running(this, &AttendanceProvider::_punchesRunning);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!token) {
        // The caller gets the sign-in answer in either case, but the holder is changed only if it
        // still belongs to the same user.
        if (self && sameSession(session)) {
            noteSignInMissing();
        }
        co_return signInMissing();
    }
    QVariantMap reply;
    if (self && sameSession(session)) {
        reply = co_await gateway->markAllToday(*token);
        if (self && sameSession(session) && succeeded(reply) && _from && _to) {
            co_await readRegister(gateway, *token, *_from, *_to, session, ++_registerRequest);
        }
    }
    co_return reply;
}

QCoro::Task<QVariantMap> AttendanceProvider::checkIn() {
    co_return co_await punch(true);
}

QCoro::Task<QVariantMap> AttendanceProvider::checkOut() {
    co_return co_await punch(false);
}

// Shared by check-in and check-out, which differ only in the gateway call. Running counts under
// busy(), not loading(), and covers the reload as well.
QCoro::Task<QVariantMap> AttendanceProvider::punch(bool checkingIn) {
    QPointer<AttendanceProvider> self(this);
    const std::shared_ptr<AttendanceGateway> gateway = _gateway;
    const quint64 session = _session;
    const Running running(this, &AttendanceProvider::_punchesRunning);
    const std::optional<QString> token = co_await SyncedRows::storedToken();
    if (!token) {
        if (self && sameSession(session)) {
            noteSignInMissing();
        }
        co_return signInMissing();
    }
    QVariantMap reply;
    if (self && sameSession(session)) {
        if (checkingIn) {
            reply = co_await gateway->checkIn(*token);
        } else {
            reply = co_await gateway->checkOut(*token);
        }
        if (self && sameSession(session) && succeeded(reply)) {
            co_await readMine(gateway, *token, session, ++_mineRequest);
        }
    }
    // This is the answer to the punch itself; a reload that failed afterwards shows only in
    // mineFailure() and todayUnknown().
    co_return reply;
}
