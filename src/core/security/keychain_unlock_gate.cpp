#include "core/security/keychain_unlock_gate.h"

#include "core/security/keychain_prompt_wait.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace {
QString closedBeforeItAnswered() {
    return QStringLiteral("The keychain store was closed before the keychain answered.");
}

KeychainUnlockGate::Refusal noKeyring() {
    return {QStringLiteral("The system keychain has no default keyring."), true};
}
} // namespace

KeychainUnlockGate::KeychainUnlockGate(std::unique_ptr<KeychainLock> lock)
    : _lock(std::move(lock)) {}

QCoro::Task<std::optional<KeychainUnlockGate::Refusal>> KeychainUnlockGate::pass() {
    if (!_lock) {
        co_return std::nullopt;
    }
    if (_noKeyring) {
        co_return noKeyring();
    }
    const std::weak_ptr<const bool> alive = _alive;
    // A job that comes while an unlock is under way looks again once it has ended.
    const TurnQueue::Turn turn = co_await _turns.take();
    if (alive.expired()) {
        co_return gone();
    }
    if (_noKeyring) {
        co_return noKeyring();
    }
    const KeychainLock::State state = co_await _lock->state();
    if (alive.expired()) {
        co_return gone();
    }
    switch (state) {
    case KeychainLock::State::Unknown:
        co_return std::nullopt;
    case KeychainLock::State::Open:
        _stayedLocked.reset();
        co_return std::nullopt;
    case KeychainLock::State::NoDefaultCollection:
        // Any job would have the keychain ask for a new keyring's password, with a prompt that
        // nobody follows and that would take the keys typed for the program.
        qWarning().noquote() << "The system keychain has no default keyring → secrets are kept in memory for "
                                "this run, and nothing is asked of it";
        _noKeyring = true;
        co_return noKeyring();
    case KeychainLock::State::Unanswered:
        co_return Refusal{QStringLiteral("The keychain did not say whether its keyring is open.")};
    case KeychainLock::State::Locked:
        break;
    }
    if (!_stayedLocked.has_value()) {
        std::optional<QString> refusal = co_await unlock();
        if (alive.expired()) {
            co_return gone();
        }
        _stayedLocked = std::move(refusal);
    }
    if (!_stayedLocked.has_value()) {
        co_return std::nullopt;
    }
    co_return Refusal{*_stayedLocked};
}

KeychainUnlockGate::Refusal KeychainUnlockGate::gone() {
    return {closedBeforeItAnswered()};
}

QCoro::Task<std::optional<QString>> KeychainUnlockGate::unlock() {
    const std::weak_ptr<const bool> alive = _alive;
    // From the ask to the prompt's answer: the window says what the program waits for.
    const KeychainPromptWait::Hold waiting;
    KeychainLock::UnlockRequest request = co_await _lock->requestUnlock();
    if (alive.expired()) {
        co_return closedBeforeItAnswered();
    }
    if (request.unlocked) {
        co_return std::nullopt;
    }
    if (!request.prompt) {
        qWarning().noquote() << "The keychain is locked and its unlock could not be asked for: " +
                                    request.failure;
        co_return QStringLiteral("The keychain is locked: its unlock could not be asked for.");
    }
    qInfo().noquote() << "The keychain is locked → asking the user to unlock it";
    // Waited for without a time limit: the program cannot take the prompt down (see KeychainPrompt),
    // and one it stopped waiting for would stay on screen and take keys typed for its window.
    QPointer<KeychainPrompt> prompt(request.prompt.get());
    auto completion = qCoro(prompt.data(), &KeychainPrompt::completed);
    prompt->show();
    const bool dismissed = co_await std::move(completion);
    if (alive.expired()) {
        co_return closedBeforeItAnswered();
    }
    if (dismissed) {
        qWarning().noquote() << "The keychain's unlock prompt was turned down";
        co_return QStringLiteral("The keychain is locked: its unlock was turned down.");
    }
    qInfo().noquote() << "The keychain was unlocked";
    co_return std::nullopt;
}
