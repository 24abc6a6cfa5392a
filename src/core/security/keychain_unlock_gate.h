#pragma once

#include "core/security/keychain_lock.h"
#include "core/shell/turn_queue.h"

#include <QCoroTask>
#include <memory>
#include <optional>

// Lets a keychain job start only once the keychain's collection is open, so that no job prompts by
// itself: a prompt a job raises is the keychain's, not the program's, and nobody follows it.
//
// A locked collection is asked to unlock at most once per run while it stays locked. The program
// shows that prompt and waits for its answer, however long it takes (it cannot take the prompt
// down: see KeychainPrompt). Once an unlock was turned down or could not be asked for, every job is
// refused at once, without a prompt, until the collection is found open (unlocked from elsewhere);
// should it be locked again after that, one more unlock may be asked for. One unlock at a time: a
// job that comes while a prompt is up waits for its end. Without a lock to look at (no Secret
// Service), every job starts.
class KeychainUnlockGate {
public:
    explicit KeychainUnlockGate(std::unique_ptr<KeychainLock> lock);

    // Nothing when the job may start; otherwise why it may not (the collection stays locked), in a
    // sentence of the program's own that the window may show.
    QCoro::Task<std::optional<QString>> pass();

private:
    QCoro::Task<std::optional<QString>> unlock();
    // The refusal of a job whose gate went while it waited.
    static std::optional<QString> gone();

    std::unique_ptr<KeychainLock> _lock;
    // The unlock asked for in this run did not open the collection, and it has not been seen open
    // since.
    std::optional<QString> _stayedLocked;
    TurnQueue _turns;
    // Expires with the gate: an answer that comes after it went touches nothing of it.
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};
