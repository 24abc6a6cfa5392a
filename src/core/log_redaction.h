#pragma once

#include <QByteArray>
#include <QString>

// What may be written to the log of a server's answer: a JSON body with the value of every member
// whose name speaks of a secret (a password, a PIN, a token) replaced by "***"; any other body cut
// to a few hundred characters. Passwords, PINs and tokens never reach a log line.
class LogRedaction {
public:
    static QString answerBody(const QByteArray& body);
    static bool isSecretName(const QString& name);
};
