#pragma once

#include "core/security/keychain_prompt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>

class QDBusServiceWatcher;

// An unlock prompt of the freedesktop Secret Service (org.freedesktop.Secret.Prompt), held by the
// program: shown with the program's window as its parent, followed until the keychain says how it
// ended, or until the keychain leaves the bus (its answer will never come then).
class SecretServicePrompt : public KeychainPrompt {
    Q_OBJECT
public:
    SecretServicePrompt(QDBusConnection bus, QString path, QString windowId, QObject* parent = nullptr);

    void show() override;

private slots:
    void completedOnBus(bool dismissed, const QDBusVariant& result);

private:
    void end(bool dismissed);

    QDBusConnection _bus;
    QString _path;
    QString _windowId;
    QDBusServiceWatcher* _keychainLeaves;
    bool _ended = false;
};
