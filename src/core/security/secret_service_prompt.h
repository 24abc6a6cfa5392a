#pragma once

#include "core/security/keychain_prompt.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QString>

// An unlock prompt of the freedesktop Secret Service (org.freedesktop.Secret.Prompt), held by the
// program: shown with the program's window as its parent, dismissed when asked.
class SecretServicePrompt : public KeychainPrompt {
    Q_OBJECT
public:
    SecretServicePrompt(QDBusConnection bus, QString path, QString windowId, QObject* parent = nullptr);

    void show() override;
    void dismiss() override;

private slots:
    void completedOnBus(bool dismissed, const QDBusVariant& result);

private:
    void end(bool dismissed);

    QDBusConnection _bus;
    QString _path;
    QString _windowId;
    bool _ended = false;
};
