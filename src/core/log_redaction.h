#pragma once

#include <QByteArray>
#include <QString>

// What may be written to the log, or shown, of a server's answer: a JSON body with the value of every
// member whose name speaks of a secret (a password, a PIN, a token) replaced by "***"; any other body
// (JSON cut short included) with the same values hidden as far as they can be found, and cut to a
// few hundred characters. Passwords, PINs and tokens never reach a log line or a message.
class LogRedaction {
public:
    static QString answerBody(const QByteArray& body);
    static bool isSecretName(const QString& name);
};
