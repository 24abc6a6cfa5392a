/*
 * Asks the Secret Service over the session bus how the default collection stands and requests its
 * unlock. Both go through answerTo, which suspends the coroutine until a reply, an error or the
 * time limit comes, so the event loop keeps running. state() first resolves the default alias to a
 * collection, then reads its Locked property; a call that fails on the way is turned into a state
 * by withoutAnswer. requestUnlock() reports a failure, an unlock done at once, or a prompt that is
 * still to be shown.
 */
#include "core/security/secret_service_lock.h"

#include "core/security/secret_service_names.h"
#include "core/security/secret_service_prompt.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>

SecretServiceLock::SecretServiceLock(std::chrono::milliseconds timeLimit)
    : _timeLimit(timeLimit) {}

// Static, with the message and the limit taken by value, so that the waiting coroutine needs
// neither the lock object nor the caller's variables.
QCoro::Task<QDBusMessage> SecretServiceLock::answerTo(QDBusMessage call,
                                                      std::chrono::milliseconds timeLimit) {
    QDBusPendingCallWatcher watcher(
        QDBusConnection::sessionBus().asyncCall(call, static_cast<int>(timeLimit.count())));
    // A call that has already finished is answered without suspending. An error or a timeout
    // finishes the watcher too, and then reply() is an error message, so callers must check its
    // type.
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    co_return watcher.reply();
}

// Tells by the D-Bus error name; a normal reply has an empty one and so gives false.
bool SecretServiceLock::unanswered(const QDBusMessage& reply) {
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           error == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

KeychainLock::State SecretServiceLock::withoutAnswer(const QDBusMessage& reply) {
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        // Static, so the line is logged once in the process, however often and by however many
        // locks the state is asked.
        static bool unknownLogged = false;
        if (!unknownLogged) {
            unknownLogged = true;
            qInfo().noquote() << "No Secret Service to look at (" + reply.errorMessage() +
                                     "); the keychain is used as it comes";
        }
        return State::Unknown;
    }
    if (unanswered(reply)) {
        qWarning().noquote() << "The Secret Service gave no answer in time (" + reply.errorMessage() + ")";
        return State::Silent;
    }
    // A reply that is no error but carries no arguments ends here too; its error message is empty,
    // hence the substitute text.
    qWarning().noquote() << "The Secret Service did not say how its keyring is (" +
                                (reply.errorMessage().isEmpty() ? QStringLiteral("an answer without it")
                                                                : reply.errorMessage()) +
                                "); no job is handed to it this time";
    return State::Failed;
}

QCoro::Task<KeychainLock::State> SecretServiceLock::state() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        co_return State::Unknown;
    }
    // Nothing of this lock is touched after a wait: its store may have gone meanwhile. The two calls
    // share one time limit: the second gets what the first left of it.
    const QDeadlineTimer deadline(_timeLimit);
    QDBusMessage readAlias =
        QDBusMessage::createMethodCall(SecretServiceNames::service(), SecretServiceNames::servicePath(),
                                       SecretServiceNames::serviceInterface(), QStringLiteral("ReadAlias"));
    readAlias << SecretServiceNames::defaultAlias();
    const QDBusMessage alias = co_await answerTo(readAlias, _timeLimit);
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty()) {
        co_return withoutAnswer(alias);
    }
    const QString collection = qvariant_cast<QDBusObjectPath>(alias.arguments().constFirst()).path();
    // The service answers "/" when the alias points to no collection. An argument that is not an
    // object path casts to an empty path and is treated alike.
    if (collection.isEmpty() || collection == QLatin1String("/")) {
        co_return State::NoDefaultCollection;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(SecretServiceNames::service(), collection,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << SecretServiceNames::collectionInterface() << QStringLiteral("Locked");
    // With a limit of 5000 ms and an alias answered after 1200 ms, 3800 ms are left for the second
    // call. The cast rounds down, so a rest under one millisecond counts as none and the property
    // is not asked for.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (left <= std::chrono::milliseconds(0)) {
        qWarning().noquote()
            << "The Secret Service gave no answer in time (its default keyring was named only then)";
        co_return State::Silent;
    }
    const QDBusMessage reply = co_await answerTo(get, left);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return withoutAnswer(reply);
    }
    // Properties.Get wraps the value in a D-Bus variant, which has to be unpacked before the
    // boolean can be read.
    const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    co_return locked.toBool() ? State::Locked : State::Open;
}

// The collection is addressed by its alias path, so no ReadAlias is needed first. After the wait
// only the reply, locals and static methods are used, so this coroutine does not depend on the
// lock outliving the call; keep it so.
QCoro::Task<KeychainLock::UnlockRequest> SecretServiceLock::requestUnlock() {
    UnlockRequest request;
    QDBusMessage unlock =
        QDBusMessage::createMethodCall(SecretServiceNames::service(), SecretServiceNames::servicePath(),
                                       SecretServiceNames::serviceInterface(), QStringLiteral("Unlock"));
    unlock << QVariant::fromValue(
        QList<QDBusObjectPath>{QDBusObjectPath(SecretServiceNames::defaultCollectionPath())});
    const QDBusMessage reply = co_await answerTo(unlock, _timeLimit);
    // Unlock answers with two values, the objects unlocked without a prompt and the prompt's path.
    // The second decides what follows, so a shorter reply counts as a failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        request.failure = reply.errorMessage().isEmpty() ? QStringLiteral("no answer") : reply.errorMessage();
        request.silent = unanswered(reply);
        co_return request;
    }
    const QString promptPath = qvariant_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
    if (promptPath.isEmpty() || promptPath == QLatin1String("/")) {
        // Nothing to ask: the service unlocked it at once.
        request.unlocked = true;
        co_return request;
    }
    // The prompt is handed over listening but not yet visible: whoever takes the request has to
    // call show().
    request.prompt.reset(new SecretServicePrompt(QDBusConnection::sessionBus(), promptPath, windowId()));
    co_return request;
}

// Gives the window's id as a decimal number, for example 0x3a00007 as "60817415", or an empty
// string when there is no window to name.
QString SecretServiceLock::windowId() {
    // The cast fails in a program that runs without a GUI application. Elsewhere than on X11 a
    // window id means nothing to another process.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QString();
    }
    // The focused window comes first; when none of the program's windows has the focus, the first
    // visible top-level one stands in.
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
