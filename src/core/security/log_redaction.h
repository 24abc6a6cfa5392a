#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// What may be written to the log, or shown, of a server's answer: a JSON body with the value of every
// member whose name speaks of a secret (a password, a PIN, a token) replaced by "***"; any other body
// (JSON cut short included) with the same values hidden as far as they can be found, and cut to a
// few hundred characters. Passwords, PINs and tokens never reach a log line or a message.
class LogRedaction {
public:
    static QString answerBody(const QByteArray& body);
    static bool isSecretName(const QString& name);
    // What of a failure may be written to the log: a request that got no answer or ran out of time
    // in full (those texts name only the network's trouble); of any other failure only the words
    // before its first colon, which name the operation, so that a server's answer quoted after them
    // (an account number, a title, a balance) never reaches the log.
    static QString failureForLog(const std::exception& error);
};
