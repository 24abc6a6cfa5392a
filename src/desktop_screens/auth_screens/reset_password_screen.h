#pragma once

#include <QWidget>

// The last of the password-recovery screens: a new password twice. It changes no password itself and
// tells the user so when asked to; the shop's administrator or support sets it.
class ResetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResetPasswordScreen(QWidget* parent = nullptr);
};
