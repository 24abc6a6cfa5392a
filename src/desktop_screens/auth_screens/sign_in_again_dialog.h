#pragma once

#include <QCoroTask>
#include <QPointer>

class QWidget;
class SyncManager;
class UserProvider;

// Signs a session that has no token to send with (no keychain kept it, or the sign-in happened
// offline) in again with the user's password, over the screen that asked, so that nothing on it is
// lost; then starts a push of what waits. Only the account server can give the token, so a password
// confirmed on this computer alone does not close the dialog.
class SignInAgainDialog {
public:
    // True when the session has a token again (and the push has started through the manager).
    static QCoro::Task<bool> signInAndSend(QWidget* context, QPointer<UserProvider> users,
                                           QPointer<SyncManager> manager);
};
