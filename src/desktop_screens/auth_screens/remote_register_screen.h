#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class UserProvider;
class BusyButton;
class IconLineEdit;
class QCheckBox;
class QLabel;

// The first-run form that creates the shop owner's account on the account server. After a success the
// login takes its place, where the new owner signs in.
class RemoteRegisterScreen : public QWidget {
    Q_OBJECT
public:
    RemoteRegisterScreen(UserProvider& users, QWidget* parent = nullptr);

    // The pages the two links open in the browser.
    static constexpr const char* termsUrl = "https://vazurir.com/terms";
    static constexpr const char* privacyUrl = "https://vazurir.com/privacy";

private:
    QCoro::Task<void> registerOwner();
    void openPage(const QString& address);
    void showMessageBar(const QString& text);

    QPointer<UserProvider> _users;
    IconLineEdit* _name;
    IconLineEdit* _username;
    IconLineEdit* _email;
    IconLineEdit* _password;
    IconLineEdit* _confirm;
    QCheckBox* _terms;
    BusyButton* _create;
    QLabel* _messageBar = nullptr;
};
