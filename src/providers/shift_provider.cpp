#include "providers/shift_provider.h"

#include "core/app_error.h"
#include "core/network_helper.h"
#include "providers/serial_run.h"
#include "services/local_shift_service.h"
#include "services/server_side_services/remote_shift_service.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>

namespace {

LocalShiftService& shiftStore() {
    return LocalShiftService::instance();
}

const QString shiftActiveWord = QStringLiteral("active");
const QString shiftClosedWord = QStringLiteral("closed");

// The server's id in an answer: an integer "id", or nothing when the answer has none. Any other
// value is refused.
std::optional<qint64> answeredShiftId(const QJsonObject& answer) {
    const QJsonValue id = answer.value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull()) {
        return std::nullopt;
    }
    if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger())) {
        throw AppError(QStringLiteral("The server answered a shift id that is not an integer"));
    }
    return id.toInteger();
}

} // namespace

ShiftProvider::ShiftProvider(QObject* parent)
    : QObject(parent)
    , _push(new SerialRun(this)) {
    connect(_push, &SerialRun::finished, this, &ShiftProvider::pushFinished);
}

bool ShiftProvider::isPushing() const {
    return _push->isRunning();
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

QCoro::Task<void> ShiftProvider::loadShifts() {
    QPointer<ShiftProvider> self(this);
    _isLoading = true;
    _error.reset();
    emit changed();
    try {
        const QList<ShiftModel> local = shiftStore().getAllShifts();
        std::optional<QString> token;
        if (local.isEmpty()) {
            token = co_await NetworkHelper::syncToken();
            if (!self) {
                co_return;
            }
        }
        if (!local.isEmpty() || !token) {
            _shifts = local;
        } else {
            const QList<ShiftModel> pulled = co_await RemoteShiftService::getShiftHistory(*token);
            if (!self) {
                co_return;
            }
            if (!pulled.isEmpty()) {
                shiftStore().insertFullShifts(pulled);
            }
            _shifts = pulled;
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _error = QStringLiteral("Failed to load shifts: ") + AppError::messageOf(error);
    }
    _isLoading = false;
    emit changed();
}

QCoro::Task<bool> ShiftProvider::startShift(qint64 userId, QString userName, Money cashInHand) {
    if (cashInHand.isNegative()) {
        _error = QStringLiteral("Invalid amount");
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
        shift.cashInHand = cashInHand.toDouble();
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
        qWarning().noquote() << "❌ " + *_error;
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
    // A drawer never holds less than nothing.
    if (countedCash && countedCash->isNegative()) {
        _error = QStringLiteral("Invalid amount");
        emit changed();
        co_return false;
    }
    _isLoading = true;
    emit changed();
    refreshSummary();
    const Money closingCash = countedCash.value_or(expectedCash());
    try {
        shiftStore().closeShift(*_activeShift->id, _summary.totalSales, _summary.totalOrders, closingCash.toDouble());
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
    [](QPointer<ShiftProvider> holder) -> QCoro::Task<void> {
        if (holder) {
            co_await holder->syncUnsyncedShifts();
        }
    }(this);
}

QCoro::Task<void> ShiftProvider::syncUnsyncedShifts() {
    co_await _push->run([this] { return _pushRound(); });
}

QCoro::Task<void> ShiftProvider::_pushRound() {
    QPointer<ShiftProvider> self(this);
    std::optional<QString> token;
    token = co_await NetworkHelper::syncToken();
    if (!self) {
        co_return;
    }
    const std::optional<qint64> userId = _userId ? _userId() : std::nullopt;
    if (!token || !userId) {
        co_return;
    }
    co_await _pushOnce(*token, *userId);
}

QCoro::Task<void> ShiftProvider::_pushOnce(QString token, qint64 userId) {
    QPointer<ShiftProvider> self(this);
    QList<ShiftModel> unsynced;
    QList<ShiftModel> all;
    try {
        unsynced = shiftStore().getUnsyncedShifts();
        all = shiftStore().getAllShifts();
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Unsynced shifts not read: " + AppError::messageOf(error);
        co_return;
    }
    for (const ShiftModel& shift : std::as_const(unsynced)) {
        if (shift.userId != userId || !shift.id) {
            continue;
        }
        // Opening a shift on the server closes the user's open one there: an older shift waits
        // while a newer one is open on the server.
        const bool newerOpenThere = std::any_of(all.cbegin(), all.cend(), [&shift](const ShiftModel& other) {
            return other.userId == shift.userId && other.id != shift.id && other.serverId &&
                   other.status == shiftActiveWord && other.startTime > shift.startTime;
        });
        bool failed = false;
        try {
            co_await _pushShift(shift, token, !newerOpenThere);
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("❌ Shift sync failed for %1: %2")
                                        .arg(*shift.id)
                                        .arg(AppError::messageOf(error));
            failed = true;
        }
        if (!self) {
            co_return;
        }
        if (failed) {
            // A sign-out or a lost connection ends the push; the rest waits.
            const std::optional<QString> stillSignedIn = co_await NetworkHelper::syncToken();
            if (!self || !stillSignedIn) {
                co_return;
            }
        }
    }
}

QCoro::Task<void> ShiftProvider::_pushShift(ShiftModel shift, QString token, bool mayOpen) {
    QPointer<ShiftProvider> self(this);
    const qint64 id = *shift.id;
    std::optional<qint64> serverId = shift.serverId;
    if (!serverId) {
        if (!mayOpen) {
            qInfo().noquote() << QStringLiteral("⚠️ Shift %1 waits: a newer shift is open on the server").arg(id);
            co_return;
        }
        const QString openKey = RemoteShiftService::openKey(shift);
        const QJsonObject answer = co_await RemoteShiftService::openShift(shift.cashInHand, token, openKey);
        if (!self) {
            co_return;
        }
        serverId = answeredShiftId(answer);
        if (!serverId) {
            qWarning().noquote() << QStringLiteral("⚠️ Shift %1 opened without an id in the answer; it stays unsent").arg(id);
            co_return;
        }
        if (shift.status != shiftClosedWord) {
            shiftStore().markSyncedAs(id, serverId, shift.status);
            if (_activeShift && _activeShift->id == id) {
                if (const std::optional<ShiftModel> stored = shiftStore().getShiftById(id)) {
                    _activeShift->serverId = stored->serverId;
                    _activeShift->isSynced = stored->isSynced;
                    emit changed();
                }
            }
            co_return;
        }
        shiftStore().updateServerId(id, *serverId);
    }
    if (shift.status == shiftClosedWord) {
        const ShiftSummary summary = shiftStore().getShiftSummary(shift.startTime, shift.userId, shift.endTime);
        const Money closingCash =
            shift.closingCash ? Money::fromDouble(*shift.closingCash) : summary.expectedCash(shift.cashInHand);
        const QString closeKey = RemoteShiftService::closeKey(shift);
        co_await RemoteShiftService::closeShift(*serverId, closingCash.toDouble(), summary.cashSales, token, closeKey);
        if (!self) {
            co_return;
        }
        shiftStore().markSyncedAs(id, std::nullopt, shiftClosedWord);
        co_return;
    }
    // Open on the server and still open here: only the mark was missing.
    shiftStore().markSyncedAs(id, std::nullopt, shift.status);
}
