#include "core/security/keychain_unlock_gate.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

KeychainUnlockGate::KeychainUnlockGate(std::unique_ptr<KeychainLock> lock,
                                       std::chrono::milliseconds timeLimit)
    : _lock(std::move(lock))
    , _timeLimit(timeLimit) {}

QCoro::Task<std::optional<QString>> KeychainUnlockGate::pass() {
    if (!_lock) {
        co_return std::nullopt;
    }
    // A job that comes while an unlock is under way looks again once it has ended.
    const TurnQueue::Turn turn = co_await _turns.take();
    switch (co_await _lock->state()) {
    case KeychainLock::State::Unknown:
        co_return std::nullopt;
    case KeychainLock::State::Open:
        _stayedLocked.reset();
        co_return std::nullopt;
    case KeychainLock::State::Locked:
        break;
    }
    if (!_stayedLocked.has_value()) {
        _stayedLocked = co_await unlock();
    }
    // A copy: QCoro moves from a non-const value handed to co_return.
    const std::optional<QString> refusal = _stayedLocked;
    co_return refusal;
}

QCoro::Task<std::optional<QString>> KeychainUnlockGate::unlock() {
    KeychainLock::UnlockRequest request = co_await _lock->requestUnlock();
    if (request.unlocked) {
        co_return std::nullopt;
    }
    if (!request.prompt) {
        qWarning().noquote() << "The keychain is locked and its unlock could not be asked for: " +
                                    request.failure;
        co_return QStringLiteral("The keychain is locked: its unlock could not be asked for.");
    }
    qInfo().noquote() << "The keychain is locked → asking the user to unlock it";
    QPointer<KeychainPrompt> prompt(request.prompt.get());
    auto completion = qCoro(prompt.data(), &KeychainPrompt::completed, _timeLimit);
    prompt->show();
    const std::optional<bool> dismissed = co_await std::move(completion);
    if (!dismissed.has_value()) {
        // Nobody answered in time: the prompt goes, rather than wait on screen for keys typed for
        // another window.
        if (prompt) {
            prompt->dismiss();
        }
        const QString seconds = QString::number(static_cast<double>(_timeLimit.count()) / 1000.0);
        qWarning().noquote() << "The keychain's unlock prompt had no answer within " + seconds +
                                    " seconds → dismissed";
        co_return QStringLiteral(
            "The keychain is locked: its unlock prompt had no answer in time and was closed.");
    }
    if (*dismissed) {
        qWarning().noquote() << "The keychain's unlock prompt was turned down";
        co_return QStringLiteral("The keychain is locked: its unlock was turned down.");
    }
    qInfo().noquote() << "The keychain was unlocked";
    co_return std::nullopt;
}
