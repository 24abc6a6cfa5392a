#pragma once

#include <QWidget>

// The first of the password-recovery screens. This program cannot reset a password by itself, and
// the screen says so: it explains who can, and leads on to the code screen and back to the login.
// Nothing typed here is sent or kept.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget* parent = nullptr);
};
