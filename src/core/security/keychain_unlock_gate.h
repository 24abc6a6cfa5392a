#pragma once

#include "core/security/keychain_lock.h"
#include "core/shell/turn_queue.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// Lets a keychain job start only once the keychain's collection is open, so that no job prompts by
// itself: a prompt a job raises is the keychain's, not the program's, and nobody follows it.
//
// A locked collection is asked to unlock at most once per run while it stays locked. The program
// shows that prompt and waits for its answer, however long it takes (it cannot take the prompt
// down: see KeychainPrompt); KeychainWait says so meanwhile, as it says every call that waits for the
// keychain's answer. Once an unlock was turned down or could not be asked for, every job is refused
// at once, without a prompt, until the collection is found open (unlocked from elsewhere); should it
// be locked again after that, one more unlock may be asked for. One unlock at a time: a job that
// comes while a prompt is up waits for its end.
//
// The keychain is set aside for the rest of the run, and no job is handed to it, when it has no
// default collection (any job would ask for a new keyring's password) or when it did not answer in
// time (the look at its lock, the ask for an unlock, or a job the store noted: noteSilence), so that
// nothing waits for it again. One that answers with an error instead of saying how its collection is
// refuses that job only. Without a lock to look at (no Secret Service), every job starts until the
// keychain is set aside.
class KeychainUnlockGate {
public:
    // Why the keychain is set aside for the run, if it is.
    enum class SetAside { No, NoKeyring, Silent };

    // Why a job may not start.
    struct Refusal {
        // A sentence of the program's own, which the window may show.
        QString sentence;
        // The keychain is set aside for the rest of the run: nothing is asked of it any more.
        bool forTheRun = false;
    };

    explicit KeychainUnlockGate(std::unique_ptr<KeychainLock> lock);

    // Nothing when the job may start; otherwise why it may not.
    QCoro::Task<std::optional<Refusal>> pass();
    SetAside setAside() const { return _setAside; }
    // A job got no answer within its time limit: the keychain is set aside for the rest of the run.
    void noteSilence();

private:
    // Nothing when the collection opened; otherwise why the job may not start.
    QCoro::Task<std::optional<Refusal>> unlock();
    // The refusal of every job once the keychain is set aside.
    Refusal setAsideRefusal() const;
    // The refusal of a job whose gate went while it waited.
    static Refusal gone();

    std::unique_ptr<KeychainLock> _lock;
    // The unlock asked for in this run did not open the collection, and it has not been seen open
    // since.
    std::optional<QString> _stayedLocked;
    SetAside _setAside = SetAside::No;
    TurnQueue _turns;
    // Expires with the gate: an answer that comes after it went touches nothing of it.
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};
