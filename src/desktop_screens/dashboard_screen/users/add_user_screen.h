#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class UserAdministrationProvider;
class UserProvider;
struct FrameHolders;
class BusyButton;
class IconLineEdit;
class PermissionMatrixModel;
class PermissionMatrixView;
class QComboBox;
class QLabel;

// The form on which an owner or admin registers a sub-user: name, username or e-mail, role, password
// with its confirmation, and the rights per module (a right the signed-in user lacks cannot be
// ticked). It opens over the users screen and closes itself a second after a registration, with its
// fields emptied at once; a user who is neither admin nor owner, or lacks the right to add users, is
// told so and the form closes.
class AddUserScreen : public QWidget {
    Q_OBJECT
public:
    AddUserScreen(const FrameHolders& frame, UserAdministrationProvider& administration,
                  QWidget* parent = nullptr);

    PermissionMatrixView* matrixView() const { return _matrixView; }

    static constexpr int closeDelayMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkAccess();
    QCoro::Task<void> registerUser();
    // The sub-user as typed: the identifier trimmed becomes its e-mail, or else its username.
    User newUser() const;
    void resetForm();
    void closeScreen();

    QPointer<UserProvider> _signedIn;
    QPointer<UserAdministrationProvider> _administration;
    IconLineEdit* _name;
    IconLineEdit* _identifier;
    IconLineEdit* _password;
    IconLineEdit* _confirmation;
    QComboBox* _role;
    QLabel* _identifierMessage;
    PermissionMatrixModel* _matrix;
    PermissionMatrixView* _matrixView;
    BusyButton* _register;
    bool _shown = false;
    bool _registering = false;
};
