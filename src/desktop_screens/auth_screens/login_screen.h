#pragma once

#include "desktop_screens/auth_screens/sign_in_holders.h"

#include <QCoroTask>
#include <QWidget>

class BusyButton;
class IconLineEdit;
class QCheckBox;
class QLabel;

// The sign-in form under "/": e-mail or username, password, remember-me. A successful sign-in starts
// a push of the local changes, offers the cloud restore to an owner whose computer holds no business
// data (saying, while the backup downloads to be looked at, how much of it has come, and when it could
// not be looked at, why), and opens the role's home screen through the PIN lock. Opened without {"forceForm": true} and
// with a PIN set, it steps aside for the PIN-only resume of the remembered user.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(const SignInHolders& holders, QWidget* parent = nullptr);

    // Whether the PIN-only redirect has been decided: the form stays when the screen still shows
    // once this is true (when it stepped aside, the screen is on its way out).
    bool redirectDecided() const { return _redirectDecided; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> login();
    QCoro::Task<void> offerCloudRestore();
    QCoro::Task<void> pinOnlyRedirect();
    // The sign-in button turns while the sign-in or the look at the cloud backup runs; the look says
    // how far it is.
    void showWhatRuns();

    SignInHolders _holders;
    IconLineEdit* _identifier;
    IconLineEdit* _password;
    QCheckBox* _rememberMe;
    BusyButton* _signIn;
    QLabel* _backupLook;
    bool _shown = false;
    bool _redirectDecided = false;
};
