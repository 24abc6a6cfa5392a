#include "core/security/keychain_unlock_gate.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

KeychainUnlockGate::KeychainUnlockGate(std::unique_ptr<KeychainLock> lock)
    : _lock(std::move(lock)) {}

QCoro::Task<std::optional<QString>> KeychainUnlockGate::pass() {
    if (!_lock) {
        co_return std::nullopt;
    }
    const std::weak_ptr<const bool> alive = _alive;
    // A job that comes while an unlock is under way looks again once it has ended.
    const TurnQueue::Turn turn = co_await _turns.take();
    if (alive.expired()) {
        co_return gone();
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
    // A copy: QCoro moves from a non-const value handed to co_return.
    const std::optional<QString> refusal = _stayedLocked;
    co_return refusal;
}

std::optional<QString> KeychainUnlockGate::gone() {
    return QStringLiteral("The keychain store was closed before the keychain answered.");
}

QCoro::Task<std::optional<QString>> KeychainUnlockGate::unlock() {
    const std::weak_ptr<const bool> alive = _alive;
    KeychainLock::UnlockRequest request = co_await _lock->requestUnlock();
    if (alive.expired()) {
        co_return gone();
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
        co_return gone();
    }
    if (dismissed) {
        qWarning().noquote() << "The keychain's unlock prompt was turned down";
        co_return QStringLiteral("The keychain is locked: its unlock was turned down.");
    }
    qInfo().noquote() << "The keychain was unlocked";
    co_return std::nullopt;
}
