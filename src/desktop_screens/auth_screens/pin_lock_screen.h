#pragma once

#include "desktop_screens/auth_screens/sign_in_holders.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class PasswordPrompt;
class PinPad;
class PinPadController;
class ProgressRing;
class QLabel;
class QPushButton;
class QTimer;

// The lock in front of the home screens while the shop's settings hold a POS PIN. The PIN is asked on
// the pad; a right one opens the screen that was asked for, a wrong one empties the pad. After five
// wrong PINs in a row the pad waits before it takes the next one (PinAttempts, kept by the settings
// holder in the database), showing the seconds left; after ten the lock asks for the account's
// password instead. A right PIN for a session that has no token (no keychain kept it) asks for the
// password too when the account server answers, so that the session can send again; when it does not
// answer the screen opens offline. The lock also offers help for a lost PIN and a switch to another
// account.
class PinLockScreen : public QWidget {
    Q_OBJECT
public:
    PinLockScreen(const SignInHolders& holders, const QString& targetRoute, QWidget* parent = nullptr);

    const QString& targetRoute() const { return _targetRoute; }
    bool isVerifying() const { return _verifying; }
    PinPad* pad() const { return _pad; }
    PasswordPrompt* passwordPrompt() const { return _password; }
    // The password is asked instead of the PIN.
    bool asksPassword() const;

    // Opens routeName in place of the calling screen, through the lock when a PIN is set.
    static QCoro::Task<void> route(QWidget* context, SignInHolders holders, QString routeName);
    // With a PIN set, makes the remembered user current again without a password and opens that
    // user's home screen through the lock; true when it did.
    static QCoro::Task<bool> tryPinOnlyEntry(QWidget* context, SignInHolders holders);

private:
    QCoro::Task<void> verify(QString pin);
    // After a right PIN (or password): the target, unless the session has no token and the server
    // answers, when the password is asked first.
    QCoro::Task<void> openTarget();
    QCoro::Task<void> checkPassword(QString password);
    enum class PasswordReason { tooManyPins, signInAgain };
    void askPassword(PasswordReason reason);
    void goToTarget();
    void pinHelp();
    QCoro::Task<void> signOut();
    void setVerifying(bool verifying);
    // Shows the wait on the pad while there is one, and frees the pad when it is over.
    void showWait();

    SignInHolders _holders;
    QString _targetRoute;
    PinPadController* _padController;
    PinPad* _pad;
    ProgressRing* _ring;
    PasswordPrompt* _password;
    QLabel* _subtitle;
    QPushButton* _helpButton;
    QPushButton* _switchButton;
    QTimer* _waitTicker;
    bool _verifying = false;
};
