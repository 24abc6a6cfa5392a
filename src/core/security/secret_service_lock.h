#pragma once

#include "core/security/keychain_lock.h"

#include <QDBusMessage>
#include <chrono>

// The lock of the freedesktop Secret Service's default collection (the login keyring), over the
// session bus. Reading whether it is locked never prompts; its unlock comes with a prompt the
// program holds. Without a session bus, or a service that answers, the state is Unknown.
class SecretServiceLock : public KeychainLock {
public:
    // Each call on the bus is given the time limit.
    explicit SecretServiceLock(std::chrono::milliseconds timeLimit);

    QCoro::Task<State> state() override;
    QCoro::Task<UnlockRequest> requestUnlock() override;

private:
    QCoro::Task<QDBusMessage> answerTo(QDBusMessage call) const;
    // The program's window, for the prompt to stand over (X11 only; elsewhere the keychain picks).
    static QString windowId();

    std::chrono::milliseconds _timeLimit;
};
