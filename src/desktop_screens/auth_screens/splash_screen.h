#pragma once

#include "desktop_screens/auth_screens/sign_in_holders.h"

#include <QCoroTask>
#include <QWidget>

class QVariantAnimation;

// The first screen of every run: the product's title fades and slides in; after a short wait the
// update check runs, the stored session is resumed, and the splash gives its place to the owner
// registration, the login, the PIN-only resume or the home screen of the user's role.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(const SignInHolders& holders, QWidget* parent = nullptr);

    // Whether the decision has finished (it routed, or stopped).
    bool decided() const { return _decided; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> decide();

    SignInHolders _holders;
    QVariantAnimation* _entrance;
    bool _started = false;
    bool _decided = false;
};
