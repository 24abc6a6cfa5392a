#pragma once

#include <QCoroTask>
#include <QString>

class UserProvider;

// Confirms the signed-in user's own password where the session itself asks for it (the PIN lock after
// too many wrong PINs, a session that has no token to send with). The account server decides when it
// answers, and a success there brings the session a fresh token; when the server cannot be asked
// (offline, no answer, a server failure) this computer's users table decides, as the offline sign-in
// does. The password is never logged.
class SessionPassword {
public:
    struct Outcome {
        bool accepted = false;
        // The server took the password and its token is stored now.
        bool tokenRenewed = false;
        // Why it was refused, or why the server could not renew the token.
        QString message;
    };

    static QCoro::Task<Outcome> confirm(UserProvider& users, QString password);

    static constexpr const char* wrongPassword = "Incorrect password. Try again.";
};
