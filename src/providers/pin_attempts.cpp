/*
 * Turns the count of wrong PINs into a wait and keeps both across runs. The questions and both
 * record calls go through load(), which reads the database once. Changes then go out through
 * store(), so the members are the working copy and a database failure is only logged.
 */
#include "providers/pin_attempts.h"

#include "core/shell/app_error.h"
#include "services/app_meta_store.h"
#include "services/restore_gate.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>

namespace {
// The wait stops doubling here (30 s × 2^20, about a year): the sum cannot overflow.
constexpr int longestDoubling = 20;

qint64 wallClockNow() {
    return QDateTime::currentMSecsSinceEpoch();
}

// An absent entry and text that is not a number both come back as nothing, so load() treats them
// alike.
std::optional<qint64> storedNumber(const char* name) {
    const std::optional<QString> text = AppMetaStore::value(QString::fromLatin1(name));
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
} // namespace

PinAttempts::PinAttempts()
    : _clock(wallClockNow) {}

void PinAttempts::setClock(Clock clock) {
    _clock = clock ? std::move(clock) : Clock(wallClockNow);
}

// The fifth wrong PIN shifts by 0 and gives 30 s, the seventh shifts by 2 and gives 120 s.
qint64 PinAttempts::allowedWaitMs() const {
    if (_wrongInARow < freeTries) {
        return 0;
    }
    return firstWaitMs << std::min(_wrongInARow - freeTries, longestDoubling);
}

void PinAttempts::load() {
    if (_loaded) {
        return;
    }
    // Set before the read, so that a failed read is not repeated later over a count made in
    // memory.
    _loaded = true;
    try {
        _wrongInARow =
            static_cast<int>(std::clamp<qint64>(storedNumber(countName).value_or(0), 0, 1'000'000));
        _waitUntil = storedNumber(waitUntilName);
    } catch (const std::exception& error) {
        qWarning().noquote() << "The PIN tries cannot be read; counting from here: " +
                                    AppError::messageOf(error);
    }
}

void PinAttempts::store() {
    if (RestoreGate::restoring()) {
        if (!_storeAfterRestore) {
            _storeAfterRestore = true;
            qInfo().noquote() << "The PIN tries are kept when the restore has ended";
            RestoreGate::afterRestore(&_afterRestore, [this] {
                // Cleared before writing, so that a further restore can queue a write again. The
                // call writes the values of that moment, hence one queued write covers several
                // tries.
                _storeAfterRestore = false;
                store();
            });
        }
        return;
    }
    try {
        if (_wrongInARow == 0 && !_waitUntil) {
            AppMetaStore::remove(QString::fromLatin1(countName));
            AppMetaStore::remove(QString::fromLatin1(waitUntilName));
            return;
        }
        AppMetaStore::setValue(QString::fromLatin1(countName), QString::number(_wrongInARow));
        if (_waitUntil) {
            AppMetaStore::setValue(QString::fromLatin1(waitUntilName), QString::number(*_waitUntil));
        } else {
            AppMetaStore::remove(QString::fromLatin1(waitUntilName));
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "The PIN tries cannot be kept past this run: " + AppError::messageOf(error);
    }
}

qint64 PinAttempts::remainingWaitMs() {
    load();
    if (!_waitUntil) {
        return 0;
    }
    // With six wrong PINs the count allows 60 s: a stored end 45 s ahead stands, one 3 hours ahead
    // is cut to 60 s from now.
    const qint64 now = _clock();
    const qint64 allowed = allowedWaitMs();
    if (*_waitUntil - now > allowed) {
        // The clock went back (or the stored moment is not this count's): the wait starts again at
        // the length the count allows, neither longer nor for ever.
        _waitUntil = now + allowed;
        store();
    }
    return std::max<qint64>(0, *_waitUntil - now);
}

int PinAttempts::remainingWaitSeconds() {
    // One millisecond left gives 1000 / 1000 = 1, so the pad shows 0 only when the wait is over.
    return static_cast<int>((remainingWaitMs() + 999) / 1000);
}

int PinAttempts::wrongInARow() {
    load();
    return _wrongInARow;
}

void PinAttempts::recordWrong() {
    load();
    ++_wrongInARow;
    if (_wrongInARow >= freeTries) {
        _waitUntil = _clock() + allowedWaitMs();
    }
    store();
}

void PinAttempts::recordRight() {
    load();
    _wrongInARow = 0;
    _waitUntil.reset();
    store();
}

void PinAttempts::forget() {
    _loaded = false;
    _wrongInARow = 0;
    _waitUntil.reset();
}
