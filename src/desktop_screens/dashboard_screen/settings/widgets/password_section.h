#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class BusyButton;
class QLineEdit;
class UserProvider;

// The card that changes the signed-in user's own password: the current one, the new one and its
// confirmation, masked. The new one is checked here (all three given, at least 6 characters once
// trimmed, the same twice) before UserProvider::changePassword gets both passwords trimmed. The
// fields are cleared after a success and keep their text after a failure.
class PasswordSection : public QWidget {
    Q_OBJECT
public:
    explicit PasswordSection(UserProvider& users, QWidget* parent = nullptr);

    QCoro::Task<void> updatePassword();

private:
    QPointer<UserProvider> _users;
    QLineEdit* _current = nullptr;
    QLineEdit* _new = nullptr;
    QLineEdit* _confirm = nullptr;
    BusyButton* _button = nullptr;
    bool _updating = false;
};
