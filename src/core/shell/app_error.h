#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

// The one error type the program raises. Its message is the text a state holder keeps as its error
// text and a screen shows in a toast, so it is always written for the shopkeeper or the log.
class AppError : public std::exception {
public:
    explicit AppError(QString message);

    const QString& message() const noexcept { return _message; }
    const char* what() const noexcept override { return _utf8.constData(); }

    // The message of any error caught as std::exception (our own, SQLite's, the standard library's).
    // An error that is not an AppError is worded by the rewording first, when one is set.
    static QString messageOf(const std::exception& error);

    // The words of a lower layer for an error whose own text would mislead the shopkeeper (the
    // database's "database is locked" while a restore keeps the file); nothing keeps the error's own
    // text. Set once, by the layer that knows.
    using Rewording = std::optional<QString> (*)(const std::exception& error);
    static void setRewording(Rewording rewording);

private:
    QString _message;
    QByteArray _utf8;
};

// A request that ran out of its time limit.
class TimeoutError : public AppError {
public:
    using AppError::AppError;
};

// A request that never got an HTTP answer: refused connection, unknown host, TLS failure.
class TransportError : public AppError {
public:
    using AppError::AppError;
};

// An answer whose status came but whose body did not arrive whole: the connection broke, or closed
// before the length the answer announced (Content-Length). What came is not used: the request failed
// as one without an answer does, though the server may have carried it out.
class AnswerCutShortError : public TransportError {
public:
    using TransportError::TransportError;
};

// An answer larger than its request's limit (announced so, or sent so): it was not read.
class AnswerTooLargeError : public AppError {
public:
    using AppError::AppError;
};

// An answer of the server that refused a request or failed it, with its status.
class ServerRefusal : public AppError {
public:
    // serverMessage: the "message" of the server's answer, when it had one.
    ServerRefusal(int status, QString message, QString serverMessage = {})
        : AppError(std::move(message))
        , _status(status)
        , _serverMessage(std::move(serverMessage)) {}

    int status() const noexcept { return _status; }
    const QString& serverMessage() const noexcept { return _serverMessage; }
    // A refusal of the request itself (4xx): nothing was carried out, and the same request would be
    // refused again. Not a time-out (408) nor a request sent too often (429), which may pass later, nor
    // a key the server already carried out another request under (keyTakenByAnotherRequest).
    bool refusesTheRequest() const noexcept {
        return _status >= 400 && _status < 500 && _status != 408 && _status != 429 &&
               !keyTakenByAnotherRequest();
    }
    // A refusal of the caller rather than of what the request carries: a session the server no longer
    // takes (401, signed in elsewhere) or an account without the right (403). The same request may pass
    // once the user signs in again or is given the right.
    bool refusesTheCaller() const noexcept { return _status == 401 || _status == 403; }
    // A refusal of what the request carries (a 4xx as refusesTheRequest, but not refusesTheCaller): the
    // same content would be refused whoever sent it, so only a change of it can pass.
    bool refusesTheContent() const noexcept { return refusesTheRequest() && !refusesTheCaller(); }
    // The server carried out an earlier request under the create's "Idempotency-Key" and refuses the
    // key with another body: what it made then stands, and a new key would make it twice.
    bool keyTakenByAnotherRequest() const noexcept {
        return _status == 422 && _serverMessage.startsWith(QLatin1String("Idempotency-Key reused"));
    }

private:
    int _status;
    QString _serverMessage;
};
