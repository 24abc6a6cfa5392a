#pragma once

#include "core/security/keychain_lock.h"

#include <QDBusMessage>
#include <chrono>

// The lock of the freedesktop Secret Service's default collection (the login keyring), over the
// session bus. Reading whether there is one, and whether it is locked, never prompts; its unlock
// comes with a prompt the program holds. Without a session bus, or a Secret Service on it, the
// state is Unknown; a service that has no default collection, or does not say, is told apart.
class SecretServiceLock : public KeychainLock {
public:
    // Each call on the bus is given the time limit.
    explicit SecretServiceLock(std::chrono::milliseconds timeLimit);

    QCoro::Task<State> state() override;
    QCoro::Task<UnlockRequest> requestUnlock() override;

private:
    static QCoro::Task<QDBusMessage> answerTo(QDBusMessage call, std::chrono::milliseconds timeLimit);
    // What a failed call says: Unknown where no Secret Service is on the bus, else Unanswered.
    static State withoutAnswer(const QDBusMessage& reply);
    // The program's window, for the prompt to stand over (X11 only; elsewhere the keychain picks).
    static QString windowId();

    std::chrono::milliseconds _timeLimit;
};
