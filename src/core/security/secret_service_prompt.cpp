/*
 * Drives one Secret Service prompt from listening to its end. The constructor subscribes, show()
 * sends the Prompt call, and the end comes from one of three places: the Completed signal, a
 * failed Prompt call, or the service leaving the bus. All of them meet in end(), which emits
 * completed once; the last two count as dismissed.
 */
#include "core/security/secret_service_prompt.h"

#include "core/security/secret_service_names.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDebug>

// The service watcher is built from _bus, so _bus must stay declared before _keychainLeaves in the
// class.
SecretServicePrompt::SecretServicePrompt(QDBusConnection bus, QString path, QString windowId, QObject* parent)
    : KeychainPrompt(parent)
    , _bus(std::move(bus))
    , _path(std::move(path))
    , _windowId(std::move(windowId))
    , _keychainLeaves(new QDBusServiceWatcher(SecretServiceNames::service(), _bus,
                                              QDBusServiceWatcher::WatchForUnregistration, this)) {
    // Listened to before the prompt is shown, so that its end is not missed.
    const bool listening =
        _bus.connect(SecretServiceNames::service(), _path, SecretServiceNames::promptInterface(),
                     QStringLiteral("Completed"), this, SLOT(completedOnBus(bool, QDBusVariant)));
    if (!listening) {
        qWarning().noquote() << "Cannot follow the keychain's unlock prompt: " + _bus.lastError().message();
    }
    connect(_keychainLeaves, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        qWarning().noquote() << "The keychain left the session bus while its unlock prompt was up";
        end(true);
    });
}

// Returns without waiting. A successful reply only means that the call was accepted; the outcome
// arrives later through Completed.
void SecretServicePrompt::show() {
    QDBusMessage call = QDBusMessage::createMethodCall(SecretServiceNames::service(), _path,
                                                       SecretServiceNames::promptInterface(),
                                                       QStringLiteral("Prompt"));
    call << _windowId;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* shown) {
        if (shown->isError()) {
            // The prompt could not be shown: nobody can unlock through it.
            qWarning().noquote() << "The keychain's unlock prompt could not be shown: " +
                                        shown->error().message();
            end(true);
        }
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        shown->deleteLater();
    });
}

void SecretServicePrompt::completedOnBus(bool dismissed, const QDBusVariant& result) {
    Q_UNUSED(result);
    end(dismissed);
}

void SecretServicePrompt::end(bool dismissed) {
    if (_ended) {
        return;
    }
    // Set before the signal goes out, so a listener that causes another end from its handler gets
    // no second one. If Completed(false) arrives and the service then leaves, listeners hear false
    // alone.
    _ended = true;
    emit completed(dismissed);
}
