#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>

// Ends the session when the account server refuses a request because the account was opened on
// another device or has been locked: the user is signed out, the login is shown and a warning says
// why. A locked account is also refused on this computer from then on (the shell marks it inactive),
// while one opened elsewhere is not. Clients hand it the refused answers they are asked to.
class SessionManager : public QObject {
    Q_OBJECT
public:
    static SessionManager& instance();

    // True when the answer (status and body decoded from JSON) ends the session; the forced sign-out
    // has then been started and is not waited for.
    bool inspect(int statusCode, const QJsonValue& body);
    // The same forced sign-out for a refusal found elsewhere (the server turned the account away at
    // its background sign-in, which has already dealt with the account), with the message to show. Not
    // waited for.
    void endSession(const QString& message);
    // Whether a forced sign-out is running (another refusal meanwhile is ignored).
    bool isSigningOut() const { return _loggingOut; }

    // The shell's part of a forced sign-out: sign out (first marking the account inactive when the
    // server refused the account itself), show the login alone, show the warning.
    using ForcedLogout = std::function<QCoro::Task<void>(QString message, bool accountRefused)>;
    void setForcedLogout(ForcedLogout forcedLogout);

    static constexpr const char* supersededMessage =
        "You were signed out because your account was opened on another device.";
    static constexpr const char* lockedMessage = "Your account is locked or inactive. Please contact support.";

private:
    SessionManager() = default;
    QCoro::Task<void> forceLogout(QString message, bool accountRefused);

    ForcedLogout _forcedLogout;
    bool _loggingOut = false;
};
