#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class PinPad;
class PinPadController;
class ProgressRing;
class QPushButton;
class QTimer;

// The lock in front of the home screens while the shop's settings hold a POS PIN. The PIN is asked on
// the pad; a right one opens the screen that was asked for, a wrong one empties the pad. After five
// wrong PINs in a row the pad waits before it takes the next one (PinAttempts, kept by the settings
// holder), showing the seconds left. The lock also offers help for a lost PIN and a switch to another
// account.
class PinLockScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinLockScreen(const QString& targetRoute, QWidget* parent = nullptr);

    const QString& targetRoute() const { return _targetRoute; }
    bool isVerifying() const { return _verifying; }
    PinPad* pad() const { return _pad; }

    // Opens routeName in place of the calling screen, through the lock when a PIN is set.
    static QCoro::Task<void> route(QWidget* context, QString routeName);
    // With a PIN set, makes the remembered user current again without a password and opens that
    // user's home screen through the lock; true when it did.
    static QCoro::Task<bool> tryPinOnlyEntry(QWidget* context);

private:
    QCoro::Task<void> verify(QString pin);
    void pinHelp();
    QCoro::Task<void> signOut();
    void setVerifying(bool verifying);
    // Shows the wait on the pad while there is one, and frees the pad when it is over.
    void showWait();

    QString _targetRoute;
    PinPadController* _padController;
    PinPad* _pad;
    ProgressRing* _ring;
    QPushButton* _helpButton;
    QPushButton* _switchButton;
    QTimer* _waitTicker;
    bool _verifying = false;
};
