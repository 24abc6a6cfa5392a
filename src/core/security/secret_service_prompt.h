#pragma once

#include "core/security/keychain_prompt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>

// An unlock prompt of the freedesktop Secret Service (org.freedesktop.Secret.Prompt), held by the
// program: shown with the program's window as its parent, dismissed when asked, and when the program
// quits while it is still up (the keychain keeps a prompt on screen after its program has gone).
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
    // Dismisses the prompt and waits for the keychain to take it, within a short time limit: a
    // message still queued when the process ends never reaches the keychain.
    void dismissAtQuit();
    QDBusMessage promptCall(const QString& method) const;

    QDBusConnection _bus;
    QString _path;
    QString _windowId;
    bool _ended = false;
};
