#pragma once

#include "core/security/keychain_lock.h"

#include <QDBusMessage>
#include <chrono>

// The lock of the freedesktop Secret Service's default collection (the login keyring), over the
// session bus. Reading whether there is one, and whether it is locked, never prompts; its unlock
// comes with a prompt the program holds. Without a session bus, or a Secret Service on it, the
// state is Unknown; a service that has no default collection, that answers with an error, or that
// does not answer in time, is told apart.
class SecretServiceLock : public KeychainLock {
public:
    // The look at the lock, whatever calls it makes, and the ask for an unlock are each given the
    // time limit.
    explicit SecretServiceLock(std::chrono::milliseconds timeLimit);

    QCoro::Task<State> state() override;
    QCoro::Task<UnlockRequest> requestUnlock() override;

private:
    static QCoro::Task<QDBusMessage> answerTo(QDBusMessage call, std::chrono::milliseconds timeLimit);
    // What a failed call says: Unknown where no Secret Service is on the bus, Silent where it gave no
    // answer in time, else Failed.
    static State withoutAnswer(const QDBusMessage& reply);
    // The call got no answer within its time limit.
    static bool unanswered(const QDBusMessage& reply);
    // The program's window, for the prompt to stand over (X11 only; elsewhere the keychain picks).
    static QString windowId();

    std::chrono::milliseconds _timeLimit;
};
