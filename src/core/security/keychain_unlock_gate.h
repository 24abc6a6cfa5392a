#pragma once

#include "core/security/keychain_lock.h"
#include "core/shell/turn_queue.h"

#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

// Lets a keychain job start only once the keychain's collection is open, so that no job prompts by
// itself: a prompt a job raises cannot be dismissed by the program, and stays on screen after the
// program stopped waiting for it.
//
// A locked collection is asked to unlock at most once per run while it stays locked. The program
// shows that prompt, waits for it up to the time limit and dismisses it after that. Once an unlock
// was turned down, dismissed or could not be asked for, every job is refused at once, without a
// prompt, until the collection is found open (unlocked from elsewhere); should it be locked again
// after that, one more unlock may be asked for. One unlock at a time: a job that comes while a
// prompt is up waits for its end. Without a lock to look at (no Secret Service), every job starts.
class KeychainUnlockGate {
public:
    KeychainUnlockGate(std::unique_ptr<KeychainLock> lock, std::chrono::milliseconds timeLimit);

    // Nothing when the job may start; otherwise why it may not (the collection stays locked), in a
    // sentence of the program's own that the window may show.
    QCoro::Task<std::optional<QString>> pass();

private:
    QCoro::Task<std::optional<QString>> unlock();

    std::unique_ptr<KeychainLock> _lock;
    std::chrono::milliseconds _timeLimit;
    // The unlock asked for in this run did not open the collection, and it has not been seen open
    // since.
    std::optional<QString> _stayedLocked;
    TurnQueue _turns;
};
