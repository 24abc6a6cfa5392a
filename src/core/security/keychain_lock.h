#pragma once

#include "core/security/keychain_prompt.h"

#include <QCoroTask>
#include <QString>
#include <memory>

// The lock of the system keychain's default collection, seen from outside: whether it is locked,
// without prompting anyone, and a way to ask for its unlock whose prompt the program holds (and so
// can follow to its answer). The program's keychain uses the freedesktop Secret Service; tests put a fake in its
// place.
class KeychainLock {
public:
    enum class State {
        Open,
        Locked,
        // The service keeps no default collection (a desktop that never made a login keyring): any
        // job would have it prompt for a new keyring's password, a prompt nobody follows.
        NoDefaultCollection,
        // The service is there but answered with an error instead of saying how its collection is:
        // a job might prompt by itself.
        Failed,
        // The service is there but gave no answer within the time limit: it is not asked again in
        // this run.
        Silent,
        Unknown, // no such service here (no session bus, another platform): the keychain's own way
    };

    // What came of asking for the unlock.
    struct UnlockRequest {
        bool unlocked = false; // open without a prompt
        // The prompt to show, when one is needed; it goes with deleteLater().
        std::unique_ptr<KeychainPrompt, void (*)(KeychainPrompt*)> prompt{nullptr, &deleteLater};
        QString failure;     // why the unlock could not even be asked for
        bool silent = false; // the service gave no answer to the ask within the time limit

        static void deleteLater(KeychainPrompt* prompt) {
            if (prompt != nullptr) {
                prompt->deleteLater();
            }
        }
    };

    virtual ~KeychainLock() = default;

    // Never prompts. Takes one time limit at most, however many calls it makes.
    virtual QCoro::Task<State> state() = 0;
    virtual QCoro::Task<UnlockRequest> requestUnlock() = 0;
};
