#pragma once

#include "core/values/money.h"
#include "models/shift_model.h"
#include "providers/sync/synced_list.h"
#include "providers/till_rights.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The cash-register shifts: the signed-in user's open shift with the live summary of its sales and of
// the drawer's cash in and out, starting and closing it, the list of every shift for the history
// screen, and the push of shifts to the account server.
//
// Shifts are stored first and opened or closed on the server when the computer is online and signed
// in; the counted cash is stored with the close and sent with it later when it could not be sent at
// once. The push sends only the signed-in user's shifts (the server files them under the account of
// the request), earliest first: a shift never seen by the server is opened there and, when it is
// closed here, closed at once after; an older one waits while a newer shift of the user is open on
// the server, which opening it would close. The shifts, their pull and push are a SyncedList: one push
// runs at a time; one asked for meanwhile joins it.
class ShiftProvider : public QObject {
    Q_OBJECT
public:
    using UserIdSource = std::function<std::optional<qint64>()>;

    explicit ShiftProvider(QObject* parent = nullptr);

    // The local id of the signed-in user, asked when a push starts; without it nothing is pushed.
    void setUserIdSource(UserIdSource source) { _userId = std::move(source); }
    // The signed-in account's rights: starting a shift needs "cash_register" add, closing it
    // "cash_register" edit, as on the server.
    void setPermissionTest(TillRights::PermissionTest test) { _permissions = std::move(test); }

    // Readies the store. Raises when the database cannot be opened.
    void init();
    // The user's newest active shift becomes the active one, and its summary is computed.
    // "Failed to load shift: " and the cause keep the previous one.
    void checkActiveShift(qint64 userId);
    // Every shift; on a first run, the server's history when online and signed in.
    QCoro::Task<void> loadShifts();
    // The active shift's figures from its start until now; a failure is logged and keeps the last.
    void refreshSummary();
    // After rows were deleted here by others (refused changes given up): the active shift is read
    // again, with its figures (it may be gone). Nothing without an active shift.
    void readActiveShiftAgain();
    // Stores a new active shift for the user and opens it on the server when possible. False, with
    // nothing stored, when the account may not start one (the refusal names the right), with
    // "Invalid amount" for a negative opening cash, with TillAmount's refusal for one the till does
    // not take, or "Failed to start shift: " and the cause when it
    // cannot be stored.
    QCoro::Task<bool> startShift(qint64 userId, QString userName, Money cashInHand);
    // Closes the active shift with the counted cash (stored as not counted when none is given; the
    // server is then sent the expected cash) and starts its push without waiting for the server
    // (isPushing() until it ends). False without an active shift, with the refusal when the account
    // may not close it, with "Invalid amount" for a negative count, with TillAmount's refusal for
    // one the till does not take, or with "Failed to close shift: "
    // and the cause when it cannot be stored.
    QCoro::Task<bool> closeShift(std::optional<Money> countedCash = std::nullopt);
    // Why an opening cash or a count is not taken: "Invalid amount" below 0, TillAmount's refusal
    // for one the till does not take; nothing when it is. Asked by the dialogs before they confirm.
    static std::optional<QString> cashRefusal(Money amount);
    // Sends the signed-in user's unsynced shifts. Never raises.
    QCoro::Task<void> syncUnsyncedShifts();

    // The figures of any shift, worked out now from its user's orders and the cash in and out within
    // its span (until now while it is open). Raises what the store raises.
    ShiftSummary summaryOf(const ShiftModel& shift) const;

    const std::optional<ShiftModel>& activeShift() const { return _activeShift; }
    const ShiftSummary& shiftSummary() const { return _summary; }
    // Opening cash + cash sales + cash in − cash out − cash handed out for transfers, of the active
    // shift; 0 without one.
    Money expectedCash() const;
    const QList<ShiftModel>& shifts() const { return _rows->rows(); }
    bool isLoading() const { return _isLoading || _rows->isLoading(); }
    const std::optional<QString>& error() const { return _error; }
    bool isPushing() const { return _rows->isPushing(); }
    // The family's rows, for the synchronisation: its push and its count of unsent rows.
    SyncedListBase& syncedRows() const { return *_rows; }

signals:
    void changed();
    // The shift push ended; a push that joined it goes on.
    void pushFinished();

private:
    // Sets the refusal as the error and notifies when the account may not do the action.
    bool _refused(TillRights::Action action);
    // Starts the push and lets it run on by itself.
    void _pushBehind();
    // The active shift takes the server id and the mark a push gave it.
    void _followPush();

    std::optional<ShiftModel> _activeShift;
    ShiftSummary _summary;
    bool _isLoading = false;
    std::optional<QString> _error;
    UserIdSource _userId;
    TillRights::PermissionTest _permissions;
    SyncedList<ShiftModel>* _rows;
};
