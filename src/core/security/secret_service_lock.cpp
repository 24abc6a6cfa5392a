#include "core/security/secret_service_lock.h"

#include "core/security/secret_service_names.h"
#include "core/security/secret_service_prompt.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QGuiApplication>
#include <QWindow>

SecretServiceLock::SecretServiceLock(std::chrono::milliseconds timeLimit)
    : _timeLimit(timeLimit) {}

QCoro::Task<QDBusMessage> SecretServiceLock::answerTo(QDBusMessage call) const {
    QDBusPendingCallWatcher watcher(
        QDBusConnection::sessionBus().asyncCall(call, static_cast<int>(_timeLimit.count())));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

QCoro::Task<KeychainLock::State> SecretServiceLock::state() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        co_return State::Unknown;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        SecretServiceNames::service(), SecretServiceNames::defaultCollectionPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SecretServiceNames::collectionInterface() << QStringLiteral("Locked");
    const QDBusMessage reply = co_await answerTo(get);
    // Nothing of this lock is touched after the wait: its store may have gone meanwhile.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        static bool unknownLogged = false;
        if (!unknownLogged) {
            unknownLogged = true;
            qInfo().noquote() << "No Secret Service collection to look at (" + reply.errorMessage() +
                                     "); the keychain is used as it comes";
        }
        co_return State::Unknown;
    }
    const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    co_return locked.toBool() ? State::Locked : State::Open;
}

QCoro::Task<KeychainLock::UnlockRequest> SecretServiceLock::requestUnlock() {
    UnlockRequest request;
    QDBusMessage unlock =
        QDBusMessage::createMethodCall(SecretServiceNames::service(), SecretServiceNames::servicePath(),
                                       SecretServiceNames::serviceInterface(), QStringLiteral("Unlock"));
    unlock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath(SecretServiceNames::defaultCollectionPath())});
    const QDBusMessage reply = co_await answerTo(unlock);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        request.failure = reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage();
        co_return request;
    }
    const QString promptPath = qvariant_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
    if (promptPath.isEmpty() || promptPath == QLatin1String("/")) {
        // Nothing to ask: the service unlocked it at once.
        request.unlocked = true;
        co_return request;
    }
    request.prompt.reset(new SecretServicePrompt(QDBusConnection::sessionBus(), promptPath, windowId()));
    co_return request;
}

QString SecretServiceLock::windowId() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QString();
    }
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr) {
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->isVisible()) {
                window = candidate;
                break;
            }
        }
    }
    return window != nullptr ? QString::number(window->winId()) : QString();
}
