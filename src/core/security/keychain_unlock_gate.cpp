#include "core/security/keychain_unlock_gate.h"

#include "core/security/keychain_wait.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <utility>

namespace {
QString closedBeforeItAnswered() {
    return QStringLiteral("The keychain store was closed before the keychain answered.");
}
} // namespace

KeychainUnlockGate::KeychainUnlockGate(std::unique_ptr<KeychainLock> lock)
    : _lock(std::move(lock)) {}

QCoro::Task<std::optional<KeychainUnlockGate::Refusal>> KeychainUnlockGate::pass() {
    if (_setAside != SetAside::No) {
        co_return setAsideRefusal();
    }
    if (!_lock) {
        co_return std::nullopt;
    }
    const std::weak_ptr<const bool> alive = _alive;
    // A job that comes while an unlock is under way looks again once it has ended.
    const TurnQueue::Turn turn = co_await _turns.take();
    if (alive.expired()) {
        co_return gone();
    }
    if (_setAside != SetAside::No) {
        co_return setAsideRefusal();
    }
    KeychainLock::State state = KeychainLock::State::Unknown;
    {
        const KeychainWait::Hold waiting(KeychainWait::Kind::Answer);
        state = co_await _lock->state();
    }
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
        _setAside = SetAside::NoKeyring;
        co_return setAsideRefusal();
    case KeychainLock::State::Failed:
        co_return Refusal{QStringLiteral("The keychain did not say whether its keyring is open.")};
    case KeychainLock::State::Silent:
        noteSilence();
        co_return setAsideRefusal();
    case KeychainLock::State::Locked:
        break;
    }
    if (!_stayedLocked.has_value()) {
        std::optional<Refusal> refusal = co_await unlock();
        if (alive.expired()) {
            co_return gone();
        }
        if (refusal && refusal->forTheRun) {
            co_return refusal;
        }
        _stayedLocked = refusal ? std::optional<QString>(refusal->sentence) : std::nullopt;
    }
    if (!_stayedLocked.has_value()) {
        co_return std::nullopt;
    }
    co_return Refusal{*_stayedLocked};
}

void KeychainUnlockGate::noteSilence() {
    if (_setAside != SetAside::No) {
        return;
    }
    qWarning().noquote() << "The system keychain did not answer in time → secrets are kept in memory for "
                            "this run, and nothing more is asked of it";
    _setAside = SetAside::Silent;
}

KeychainUnlockGate::Refusal KeychainUnlockGate::setAsideRefusal() const {
    if (_setAside == SetAside::NoKeyring) {
        return {QStringLiteral("The system keychain has no default keyring."), true};
    }
    return {QStringLiteral("The system keychain did not answer."), true};
}

KeychainUnlockGate::Refusal KeychainUnlockGate::gone() {
    return {closedBeforeItAnswered()};
}

QCoro::Task<std::optional<KeychainUnlockGate::Refusal>> KeychainUnlockGate::unlock() {
    const std::weak_ptr<const bool> alive = _alive;
    std::optional<KeychainWait::Hold> asking;
    asking.emplace(KeychainWait::Kind::Answer);
    KeychainLock::UnlockRequest request = co_await _lock->requestUnlock();
    asking.reset();
    if (alive.expired()) {
        co_return gone();
    }
    if (request.unlocked) {
        co_return std::nullopt;
    }
    if (request.silent) {
        noteSilence();
        co_return setAsideRefusal();
    }
    if (!request.prompt) {
        qWarning().noquote() << "The keychain is locked and its unlock could not be asked for: " +
                                    request.failure;
        co_return Refusal{QStringLiteral("The keychain is locked: its unlock could not be asked for.")};
    }
    qInfo().noquote() << "The keychain is locked → asking the user to unlock it";
    // Waited for without a time limit: the program cannot take the prompt down (see KeychainPrompt),
    // and one it stopped waiting for would stay on screen and take keys typed for its window.
    QPointer<KeychainPrompt> prompt(request.prompt.get());
    auto completion = qCoro(prompt.data(), &KeychainPrompt::completed);
    // From the prompt's showing to its answer: the window says what the program waits for.
    const KeychainWait::Hold waiting(KeychainWait::Kind::Prompt);
    prompt->show();
    const bool dismissed = co_await std::move(completion);
    if (alive.expired()) {
        co_return gone();
    }
    if (dismissed) {
        qWarning().noquote() << "The keychain's unlock prompt was turned down";
        co_return Refusal{QStringLiteral("The keychain is locked: its unlock was turned down.")};
    }
    qInfo().noquote() << "The keychain was unlocked";
    co_return std::nullopt;
}
