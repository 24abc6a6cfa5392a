#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// The PIN lock's count of wrong PINs in a row and the wait it imposes: after five wrong PINs in a row
// the next try waits 30 seconds, and each further wrong PIN doubles the wait; a right PIN starts
// afresh. The settings holder keeps it for the whole run, so leaving and reopening the lock changes
// nothing. Time is read from a monotonic clock (milliseconds), which tests replace.
class PinAttempts {
public:
    using Clock = std::function<qint64()>;

    PinAttempts();

    void setClock(Clock clock);

    // Milliseconds until the next PIN may be tried; 0 when one may be tried now.
    qint64 remainingWaitMs() const;
    // The same in whole seconds, rounded up (what the pad shows).
    int remainingWaitSeconds() const;
    bool isWaiting() const { return remainingWaitMs() > 0; }

    void recordWrong();
    void recordRight();
    int wrongInARow() const { return _wrongInARow; }

    static constexpr int freeTries = 5;
    static constexpr qint64 firstWaitMs = 30'000;

private:
    Clock _clock;
    int _wrongInARow = 0;
    std::optional<qint64> _waitUntil;
};
