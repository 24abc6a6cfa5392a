#include "core/security/secret_service_prompt.h"

#include "core/security/secret_service_names.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDebug>

namespace {
// How long a program that quits waits for the keychain to take its prompt down.
constexpr int promptDismissAtQuitLimitMs = 2000;
} // namespace

SecretServicePrompt::SecretServicePrompt(QDBusConnection bus, QString path, QString windowId, QObject* parent)
    : KeychainPrompt(parent)
    , _bus(std::move(bus))
    , _path(std::move(path))
    , _windowId(std::move(windowId)) {
    // Listened to before the prompt is shown, so that its end is not missed.
    const bool listening =
        _bus.connect(SecretServiceNames::service(), _path, SecretServiceNames::promptInterface(),
                     QStringLiteral("Completed"), this, SLOT(completedOnBus(bool, QDBusVariant)));
    if (!listening) {
        qWarning().noquote() << "Cannot follow the keychain's unlock prompt: " + _bus.lastError().message();
    }
}

QDBusMessage SecretServicePrompt::promptCall(const QString& method) const {
    return QDBusMessage::createMethodCall(SecretServiceNames::service(), _path,
                                          SecretServiceNames::promptInterface(), method);
}

void SecretServicePrompt::show() {
    QDBusMessage call = promptCall(QStringLiteral("Prompt"));
    call << _windowId;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* shown) {
        if (shown->isError()) {
            // The prompt could not be shown: nobody can unlock through it.
            qWarning().noquote() << "The keychain's unlock prompt could not be shown: " +
                                        shown->error().message();
            end(true);
        }
        shown->deleteLater();
    });
    // Up when the program quits, it would stay on screen and take keys typed for other windows.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &SecretServicePrompt::dismissAtQuit);
    }
}

void SecretServicePrompt::dismiss() {
    if (_ended) {
        return;
    }
    _ended = true;
    _bus.asyncCall(promptCall(QStringLiteral("Dismiss")));
}

void SecretServicePrompt::dismissAtQuit() {
    if (_ended) {
        return;
    }
    _ended = true;
    const QDBusMessage answer =
        _bus.call(promptCall(QStringLiteral("Dismiss")), QDBus::Block, promptDismissAtQuitLimitMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        qWarning().noquote() << "Dismissing the keychain's unlock prompt as the program quits: " +
                                    answer.errorMessage();
    }
}

void SecretServicePrompt::completedOnBus(bool dismissed, const QDBusVariant& result) {
    Q_UNUSED(result);
    end(dismissed);
}

void SecretServicePrompt::end(bool dismissed) {
    if (_ended) {
        return;
    }
    _ended = true;
    emit completed(dismissed);
}
