#include "providers/pin_attempts.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
// The wait stops doubling here (30 s × 2^20, about a year): the sum cannot overflow.
constexpr int longestDoubling = 20;

qint64 monotonicNow() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}
} // namespace

PinAttempts::PinAttempts()
    : _clock(monotonicNow) {}

void PinAttempts::setClock(Clock clock) {
    _clock = clock ? std::move(clock) : Clock(monotonicNow);
}

qint64 PinAttempts::remainingWaitMs() const {
    if (!_waitUntil) {
        return 0;
    }
    return std::max<qint64>(0, *_waitUntil - _clock());
}

int PinAttempts::remainingWaitSeconds() const {
    return static_cast<int>((remainingWaitMs() + 999) / 1000);
}

void PinAttempts::recordWrong() {
    ++_wrongInARow;
    if (_wrongInARow < freeTries) {
        return;
    }
    const int doublings = std::min(_wrongInARow - freeTries, longestDoubling);
    _waitUntil = _clock() + (firstWaitMs << doublings);
}

void PinAttempts::recordRight() {
    _wrongInARow = 0;
    _waitUntil.reset();
}
