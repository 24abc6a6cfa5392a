#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>

class UserAdministrationProvider;
class UserProvider;
class BusyButton;
class PermissionMatrixModel;
class PermissionMatrixView;
class QComboBox;
class QLineEdit;
class QStackedWidget;

// The dialog in which a sub-user's name, role ("staff" or "admin") and rights are changed; its e-mail
// (its username when it has none) is shown but not changed. The account server takes only rights: for
// an account it knows, the dialog says that a change of name or role stays on this computer, and its
// closing toast does not call such a change done anywhere else. The rights stored for the user are read
// when the dialog opens, and "Save
// Changes" waits for them: rights that cannot be read keep it disabled (a save would replace them with
// nothing). A right the signed-in user lacks cannot be ticked or unticked. On success the opener's
// action runs and the dialog closes; Cancel and the close button discard every change.
class EditUserDialog : public QDialog {
    Q_OBJECT
public:
    EditUserDialog(UserProvider& signedIn, UserAdministrationProvider& administration, const User& user,
                   std::function<void()> afterUpdate, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    PermissionMatrixView* matrixView() const { return _matrixView; }

signals:
    // The stored rights have been read (or could not be).
    void rightsLoaded();

private:
    void loadRights();
    QCoro::Task<void> save();
    // The user with the trimmed name and the chosen role; every other field as it was.
    User editedUser(const QString& name) const;

    QPointer<UserProvider> _signedIn;
    QPointer<UserAdministrationProvider> _administration;
    User _user;
    std::function<void()> _afterUpdate;
    QStackedWidget* _body;
    QLineEdit* _name;
    QComboBox* _role;
    PermissionMatrixModel* _matrix;
    PermissionMatrixView* _matrixView;
    BusyButton* _save;
    bool _loading = true;
    bool _saving = false;
};
