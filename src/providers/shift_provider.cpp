#include "providers/shift_provider.h"

#include "core/shell/app_error.h"
#include "providers/till_amount.h"
#include "core/shell/detached_task.h"
#include "core/values/server_id.h"
#include "providers/sync/create_rule.h"
#include "services/idempotency_key.h"
#include "services/local_shift_service.h"
#include "services/server_side_services/remote_shift_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace {

LocalShiftService& shiftStore() {
    return LocalShiftService::instance();
}

const QString shiftActiveWord = QStringLiteral("active");
const QString shiftClosedWord = QStringLiteral("closed");

// The shifts as a synchronised list. A push sends only the signed-in user's shifts: one the server has
// not seen is opened there and, when it is closed here, closed at once after; an older one waits while
// a newer shift of the user is open on the server (opening the older would close it). Shifts are never
// deleted.
class ShiftRows final : public SyncedList<ShiftModel> {
public:
    ShiftRows(const ShiftProvider::UserIdSource* userId, QObject* parent)
        : SyncedList({QStringLiteral("shift"), QStringLiteral("Shift"), QStringLiteral("shift"),
                      QStringLiteral("shifts"), QStringLiteral("shifts")},
                     parent)
        , _userId(userId) {}

protected:
    bool tableEmpty() override { return shiftStore().getAllShifts().isEmpty(); }
    TableRead tableRead() const override {
        return [](SQLite::Database& db) {
            return shiftStore().readAllShifts(db);
        };
    }
    std::optional<ShiftModel> readOne(qint64 id) override { return shiftStore().getShiftById(id); }
    // Shifts the server knows first: their closes go before an older shift is opened there, since
    // opening one closes the user's open shift on the server.
    QList<ShiftModel> readUnsent() override {
        QList<ShiftModel> unsent = shiftStore().getUnsyncedShifts();
        std::stable_partition(unsent.begin(), unsent.end(),
                              [](const ShiftModel& shift) { return shift.serverId.has_value(); });
        return unsent;
    }
    bool markSent(const ShiftModel& sent, std::optional<qint64> serverId) override {
        return shiftStore().markSyncedAs(*sent.id, serverId, sent.status);
    }

    QCoro::Task<QList<ShiftModel>> fetchFromServer(QString token) override {
        return RemoteShiftService::getShiftHistory(token);
    }
    void storePulled(const QList<ShiftModel>& rows) override { shiftStore().insertFullShifts(rows); }
    QCoro::Task<QJsonObject> createOnServer(ShiftModel row, QString token) override {
        const QString key = RemoteShiftService::openKey(row);
        return RemoteShiftService::openShift(row.cashInHand.toDouble(), token, key, row.startTime);
    }
    // A closed shift is closed on the server with what was counted, or with what the drawer should hold
    // and the word that nothing was counted.
    QCoro::Task<bool> updateOnServer(ShiftModel row, QString token) override {
        const ShiftSummary summary = shiftStore().getShiftSummary(row.startTime, row.userId, row.endTime);
        const Money closingCash = row.closingCash.value_or(summary.expectedCash(row.cashInHand));
        const QString key = RemoteShiftService::closeKey(row);
        // The shift's own end and sales, as counted here.
        RemoteShiftService::Totals totals;
        totals.endTime = row.endTime.value_or(QDateTime());
        totals.totalSales = summary.totalSales.toDouble();
        totals.totalOrders = summary.totalOrders;
        totals.cashCounted = row.closingCash.has_value();
        co_await RemoteShiftService::closeShift(*row.serverId, closingCash.toDouble(), summary.cashSales.toDouble(),
                                                token, key, totals);
        co_return true;
    }

    // The signed-in user, asked when a push starts, and the shifts as they stand then.
    QCoro::Task<void> beforePush(QList<ShiftModel> unsent, QString token) override {
        Q_UNUSED(unsent);
        Q_UNUSED(token);
        _pushUser = *_userId ? (*_userId)() : std::nullopt;
        _all = shiftStore().getAllShifts();
        co_return;
    }
    bool waits(const ShiftModel& shift) override {
        if (!_pushUser || shift.userId != *_pushUser) {
            return true;
        }
        if (shift.serverId) {
            return false;
        }
        // Opening a shift on the server closes the user's open one there.
        const bool newerOpenThere =
            std::any_of(_all.cbegin(), _all.cend(), [&shift](const ShiftModel& other) {
                return other.userId == shift.userId && other.id != shift.id && other.serverId &&
                       other.status == shiftActiveWord && other.startTime > shift.startTime;
            });
        if (newerOpenThere) {
            qInfo().noquote()
                << QStringLiteral("Shift %1 waits: a newer shift is open on the server").arg(*shift.id);
        }
        return newerOpenThere;
    }
    // Opened on the server when it has not seen the shift, then closed there when it is closed here;
    // a shift open on both sides only takes its mark.
    QCoro::Task<SendOutcome> sendRow(ShiftModel shift, QString token) override {
        QPointer<ShiftRows> self(this);
        const qint64 id = *shift.id;
        const CreateRule rule(words().table, id, shift.createdOn);
        if (!shift.serverId) {
            QJsonObject answer;
            try {
                answer = co_await createOnServer(shift, token);
            } catch (const std::exception& error) {
                if (self) {
                    rule.failed(error);
                }
                throw;
            }
            if (!self) {
                co_return SendOutcome::holderGone;
            }
            shift.serverId = ServerId::of(answer);
            if (!shift.serverId) {
                qWarning().noquote()
                    << QStringLiteral("Shift %1 opened without an id in the answer; it stays unsent").arg(id);
                co_return SendOutcome::unsent;
            }
            if (shift.status == shiftClosedWord) {
                shiftStore().updateServerId(id, *shift.serverId);
            } else if (markSent(shift, shift.serverId)) {
                rule.confirmed();
                co_return SendOutcome::sent;
            } else {
                // Closed here while it was opened there: the close follows now.
                const std::optional<ShiftModel> now = readOne(id);
                if (!now || now->status != shiftClosedWord) {
                    co_return SendOutcome::unsent;
                }
                shift = *now;
            }
            rule.confirmed();
        }
        if (shift.status == shiftClosedWord) {
            bool closed = false;
            try {
                closed = co_await updateOnServer(shift, token);
            } catch (const std::exception& error) {
                if (self) {
                    rule.failed(error);
                }
                throw;
            }
            if (!self || !closed) {
                co_return self ? SendOutcome::unsent : SendOutcome::holderGone;
            }
        }
        shiftStore().markSyncedAs(id, std::nullopt, shift.status);
        co_return SendOutcome::sent;
    }
    QString rowFailureLabel(const ShiftModel& shift) const override {
        return QStringLiteral("Shift sync failed for %1: ").arg(shift.id.value_or(0));
    }

private:
    const ShiftProvider::UserIdSource* _userId;
    std::optional<qint64> _pushUser;
    QList<ShiftModel> _all;
};

} // namespace

ShiftProvider::ShiftProvider(QObject* parent)
    : QObject(parent)
    , _rows(new ShiftRows(&_userId, this)) {
    connect(_rows, &SyncedListBase::changed, this, [this] {
        if (_rows->error()) {
            _error = _rows->error();
        }
        emit changed();
    });
    connect(_rows, &SyncedListBase::pushFinished, this, &ShiftProvider::_followPush);
    connect(_rows, &SyncedListBase::pushFinished, this, &ShiftProvider::pushFinished);
}

void ShiftProvider::init() {
    shiftStore().init();
}

ShiftSummary ShiftProvider::summaryOf(const ShiftModel& shift) const {
    return shiftStore().getShiftSummary(shift.startTime, shift.userId, shift.endTime);
}

Money ShiftProvider::expectedCash() const {
    return _activeShift ? _summary.expectedCash(_activeShift->cashInHand) : Money();
}

void ShiftProvider::checkActiveShift(qint64 userId) {
    _isLoading = true;
    emit changed();
    try {
        _activeShift = shiftStore().getActiveShift(userId);
        _summary = ShiftSummary();
        refreshSummary();
    } catch (const std::exception& error) {
        _error = QStringLiteral("Failed to load shift: ") + AppError::messageOf(error);
    }
    _isLoading = false;
    emit changed();
}

void ShiftProvider::refreshSummary() {
    if (!_activeShift) {
        return;
    }
    try {
        _summary = shiftStore().getShiftSummary(_activeShift->startTime, _activeShift->userId);
        emit changed();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Shift summary error: " + AppError::messageOf(error);
    }
}

void ShiftProvider::readActiveShiftAgain() {
    if (_activeShift) {
        checkActiveShift(_activeShift->userId);
    }
}

QCoro::Task<void> ShiftProvider::loadShifts() {
    _error.reset();
    co_await _rows->load();
}

bool ShiftProvider::_refused(TillRights::Action action) {
    const std::optional<QString> refusal = TillRights::refusal(_permissions, action);
    if (!refusal) {
        return false;
    }
    // The server would refuse it, and the shift could never be sent: nothing is stored.
    _error = refusal;
    qWarning().noquote() << "Shift refused: " + *refusal;
    emit changed();
    return true;
}

std::optional<QString> ShiftProvider::cashRefusal(Money amount) {
    // A drawer never holds less than nothing.
    if (amount.isNegative()) {
        return QStringLiteral("Invalid amount");
    }
    return TillAmount::refusal(amount);
}

QCoro::Task<bool> ShiftProvider::startShift(qint64 userId, QString userName, Money cashInHand) {
    if (_refused(TillRights::Action::startShift)) {
        co_return false;
    }
    if (const std::optional<QString> refusal = cashRefusal(cashInHand)) {
        _error = refusal;
        emit changed();
        co_return false;
    }
    _isLoading = true;
    _error.reset();
    emit changed();
    try {
        ShiftModel shift;
        shift.userId = userId;
        shift.userName = userName;
        shift.cashInHand = cashInHand;
        shift.startTime = QDateTime::currentDateTime();
        shift.createdOn = shift.startTime;
        shift.status = shiftActiveWord;
        shift.isSynced = 0;
        shift.id = shiftStore().startShift(shift);
        _activeShift = shift;
        _summary = ShiftSummary();
        refreshSummary();
    } catch (const std::exception& error) {
        _error = QStringLiteral("Failed to start shift: ") + AppError::messageOf(error);
        qWarning().noquote() << *_error;
        _isLoading = false;
        emit changed();
        co_return false;
    }
    _isLoading = false;
    emit changed();
    _pushBehind();
    co_return true;
}

QCoro::Task<bool> ShiftProvider::closeShift(std::optional<Money> countedCash) {
    if (!_activeShift || !_activeShift->id) {
        co_return false;
    }
    if (_refused(TillRights::Action::closeShift)) {
        co_return false;
    }
    if (const std::optional<QString> refusal = countedCash ? cashRefusal(*countedCash) : std::nullopt) {
        _error = refusal;
        emit changed();
        co_return false;
    }
    _isLoading = true;
    emit changed();
    refreshSummary();
    // Only a count is stored: a close without one (the logout's) stays "not counted"; the server is
    // sent the expected cash for it.
    try {
        shiftStore().closeShift(*_activeShift->id, _summary.totalSales, _summary.totalOrders, countedCash);
    } catch (const std::exception& error) {
        _error = QStringLiteral("Failed to close shift: ") + AppError::messageOf(error);
        _isLoading = false;
        emit changed();
        co_return false;
    }
    _activeShift.reset();
    _summary = ShiftSummary();
    _isLoading = false;
    emit changed();
    // Closed on the server when the server has it (or opened and closed when it has not).
    _pushBehind();
    co_return true;
}

// The server hears of it afterwards; the till does not wait for it.
void ShiftProvider::_pushBehind() {
    DetachedTask::start(syncUnsyncedShifts(), QStringLiteral("Shift sync"));
}

QCoro::Task<void> ShiftProvider::syncUnsyncedShifts() {
    try {
        co_await _rows->push();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Unsynced shifts not read: " + AppError::messageOf(error);
    }
}

void ShiftProvider::_followPush() {
    if (!_activeShift || !_activeShift->id) {
        return;
    }
    try {
        const std::optional<ShiftModel> stored = shiftStore().getShiftById(*_activeShift->id);
        if (stored &&
            (stored->serverId != _activeShift->serverId || stored->isSynced != _activeShift->isSynced)) {
            _activeShift->serverId = stored->serverId;
            _activeShift->isSynced = stored->isSynced;
            emit changed();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Shift not read again: " + AppError::messageOf(error);
    }
}
