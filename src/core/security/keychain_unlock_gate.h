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
// down: see KeychainPrompt); KeychainPromptWait says so meanwhile. Once an unlock was turned down or
// could not be asked for, every job is refused at once, without a prompt, until the collection is
// found open (unlocked from elsewhere); should it be locked again after that, one more unlock may be
// asked for. One unlock at a time: a job that comes while a prompt is up waits for its end.
//
// A keychain without a default collection would ask for a new keyring's password at any job: it is
// taken as no keychain for the rest of the run, and no job is handed to it. One that does not say
// how its collection is refuses that job. Without a lock to look at (no Secret Service), every job
// starts.
class KeychainUnlockGate {
public:
    // Why a job may not start.
    struct Refusal {
        // A sentence of the program's own, which the window may show.
        QString sentence;
        // The keychain has no default collection: it is no keychain for this run.
        bool noKeyring = false;
    };

    explicit KeychainUnlockGate(std::unique_ptr<KeychainLock> lock);

    // Nothing when the job may start; otherwise why it may not.
    QCoro::Task<std::optional<Refusal>> pass();
    // The keychain was found without a default collection in this run.
    bool foundNoKeyring() const { return _noKeyring; }

private:
    QCoro::Task<std::optional<QString>> unlock();
    // The refusal of a job whose gate went while it waited.
    static Refusal gone();

    std::unique_ptr<KeychainLock> _lock;
    // The unlock asked for in this run did not open the collection, and it has not been seen open
    // since.
    std::optional<QString> _stayedLocked;
    bool _noKeyring = false;
    TurnQueue _turns;
    // Expires with the gate: an answer that comes after it went touches nothing of it.
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};
