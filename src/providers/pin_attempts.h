#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <optional>

// The PIN lock's count of wrong PINs in a row and the wait it imposes: after five wrong PINs in a row
// the next try waits 30 seconds, and each further wrong PIN doubles the wait; after ten in a row the
// lock asks for the account's password instead of the PIN. A right PIN (or the password) starts
// afresh. Both the count and the moment the wait ends are kept in the database ("app_meta"), so that
// neither reopening the lock nor restarting the program starts them again; the moment is wall-clock
// time, and a wait that lies further ahead than the count allows (the clock was set back) is brought
// back to that length. When the database cannot be read or written the count is kept for the run.
// While a restore runs they are kept in memory and written once it has ended (the restore would
// refuse the write, or refuse itself for it).
// The clock (milliseconds since 1970) is the system's unless a test sets another.
class PinAttempts {
public:
    using Clock = std::function<qint64()>;

    PinAttempts();

    void setClock(Clock clock);

    // Milliseconds until the next PIN may be tried; 0 when one may be tried now.
    qint64 remainingWaitMs();
    // The same in whole seconds, rounded up (what the pad shows).
    int remainingWaitSeconds();
    bool isWaiting() { return remainingWaitMs() > 0; }
    // Too many wrong PINs in a row: only the account's password opens the lock now.
    bool needsPassword() { return wrongInARow() >= passwordAfter; }

    void recordWrong();
    void recordRight();
    int wrongInARow();

    // Forgets what this run knows, so that the next question reads the database again (a new run).
    void forget();

    static constexpr int freeTries = 5;
    static constexpr int passwordAfter = 10;
    static constexpr qint64 firstWaitMs = 30'000;
    // The names in "app_meta".
    static constexpr const char* countName = "pin_wrong_in_a_row";
    static constexpr const char* waitUntilName = "pin_wait_until";

private:
    // The longest wait the count allows.
    qint64 allowedWaitMs() const;
    void load();
    void store();

    Clock _clock;
    // Holds the write that waits for a restore's end; it goes with this object.
    QObject _afterRestore;
    bool _storeAfterRestore = false;
    bool _loaded = false;
    int _wrongInARow = 0;
    std::optional<qint64> _waitUntil;
};
